#include "CommandLine.hpp"

#include <QCommandLineParser>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <string>

#include "util/OwnVersion.hpp"
#include "util/ProgramNames.hpp"
#include "util/TerminalText.hpp"
#include "util/VersionText.hpp"

namespace ui {
namespace {

struct Parser {
  Parser() {
    parser.setApplicationDescription(QStringLiteral(
        "Opens the window in which the two key blocks of a Veilbox volume file are swapped,\n"
        "or the second is replaced. Without a graphical display, use " VEILBOX_CLI_PROGRAM
        " instead.\n"
        "Qt's own options (-platform, -style and the like) are taken as well."));
    // "-reverse" is one of Qt's options, not -r -e -v -e -r -s -e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(
        QStringLiteral("VOLUME"),
        QStringLiteral("The volume file to show in the window's volume box; nothing is\n"
                       "done to it until Modify is pressed."),
        QStringLiteral("[VOLUME]"));
  }

  QCommandLineParser parser;
  const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Print this help and exit")};
  const QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Print the program's version and exit")};
};

// An argument's bytes as the command-line tool quotes a name, within the message's own quotes.
QString Quoted(const std::string& bytes) {
  return QString::fromLocal8Bit(util::QuotedWithin(bytes, "'", "'"));
}

void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

int Refuse(const QString& why) {
  Print(stderr,
        QStringLiteral("%1: %2 (try --help)\n").arg(QLatin1String(util::kWindowProgram), why));
  return kUsageError;
}

}  // namespace

std::optional<int> AnswerInfoOptions(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  Parser p;
  // Qt's options are unknown here and make parse() fail; the two of ours are found all the same.
  static_cast<void>(p.parser.parse(arguments));
  if (p.parser.isSet(p.help)) {
    // Without an application object Qt cannot name the program in the usage line.
    QString text = p.parser.helpText();
    text.replace(QLatin1String("<executable_name>"), QLatin1String(util::kWindowProgram));
    Print(stdout, text);
    return 0;
  }
  if (p.parser.isSet(p.version)) {
    Print(stdout, QString::fromStdString(
                      util::VersionText(util::kWindowProgram, util::OwnVersionNumbers()) + "\n"));
    return 0;
  }
  return std::nullopt;
}

WindowArguments ParseWindowArguments(int argc, char** argv) {
  QStringList arguments{QFile::decodeName(argv[0])};
  for (int i = 1; i < argc; ++i) {
    // The box holds text; a name whose bytes do not come back from it unchanged would have the
    // window work on another file, or on none.
    const QString decoded = QFile::decodeName(argv[i]);
    if (QFile::encodeName(decoded) != QByteArray(argv[i])) {
      return {{},
              Refuse(QStringLiteral(
                         "the window cannot show the name %1 exactly; use " VEILBOX_CLI_PROGRAM
                         " for it")
                         .arg(Quoted(argv[i])))};
    }
    arguments << decoded;
  }
  Parser p;
  if (!p.parser.parse(arguments))
    return {{},
            Refuse(QString::fromStdString(util::EscapedText(p.parser.errorText().toStdString())))};
  const QStringList paths = p.parser.positionalArguments();
  if (paths.size() > 1) {
    return {{},
            Refuse(QStringLiteral("unexpected argument %1; the window takes one volume file")
                       .arg(Quoted(QFile::encodeName(paths.at(1)).toStdString())))};
  }
  return {paths.isEmpty() ? QString() : paths.first(), std::nullopt};
}

}  // namespace ui
