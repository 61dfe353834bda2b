#include "CommandLine.hpp"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <string>

#include "util/OwnVersion.hpp"
#include "util/TerminalText.hpp"

namespace ui {
namespace {

constexpr char kProgram[] = "veilbox-keydata-swapper";

std::string VersionText() {
  const std::optional<util::VersionNumbers> version = util::OwnVersionNumbers();
  if (!version) return std::string(kProgram) + " (version unknown)";
  return std::string(kProgram) + " " + std::to_string(version->major) + "." +
         std::to_string(version->minor) + "." + std::to_string(version->release) + "." +
         std::to_string(version->build);
}

struct Parser {
  Parser() {
    parser.setApplicationDescription(QStringLiteral(
        "Opens the window in which the two key blocks of a Veilbox volume file are swapped,\n"
        "or the second is replaced. Without a graphical display, use veilbox-keydata instead.\n"
        "Qt's own options (-platform, -style and the like) are taken as well."));
    // "-reverse" is one of Qt's options, not -r -e -v -e -r -s -e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
  }

  QCommandLineParser parser;
  const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Print this help and exit")};
  const QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Print the program's version and exit")};
};

void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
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
    text.replace(QLatin1String("<executable_name>"), QLatin1String(kProgram));
    Print(stdout, text);
    return 0;
  }
  if (p.parser.isSet(p.version)) {
    Print(stdout, QString::fromStdString(VersionText() + "\n"));
    return 0;
  }
  return std::nullopt;
}

std::optional<int> RefuseOtherArguments(const QCoreApplication& app) {
  const QStringList arguments = app.arguments();
  if (arguments.size() <= 1) return std::nullopt;
  const std::string argument = arguments.at(1).toLocal8Bit().toStdString();
  Print(stderr, QStringLiteral("%1: unexpected argument %2; the window takes none but --help and "
                               "--version (try --help)\n")
                    .arg(QLatin1String(kProgram),
                         QString::fromLocal8Bit(util::QuotedWithin(argument, "'", "'"))));
  return kUsageError;
}

}  // namespace ui
