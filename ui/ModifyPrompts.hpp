// The window's side of the Modify flow: the question before an irreversible write, the save
// dialog for the backup it may ask for, and the box that reports how the run ended.
#pragma once

#include <QStringList>
#include <string>

#include "keydata/ModifyFlow.hpp"
#include "keydata/Texts.hpp"

class QWidget;

namespace ui {

// The question's buttons, left to right, and the one Enter presses at first and Escape answers.
inline const QStringList kOverwriteChoices = {
    QString::fromStdString(keydata::Text(keydata::TextId::BackUpAndOverwrite)),
    QString::fromStdString(keydata::Text(keydata::TextId::Overwrite)),
    QString::fromStdString(keydata::Text(keydata::TextId::Cancel))};
inline constexpr int kCancelChoice = 2;

// A path as every box of the window shows it (UTF-8): isolated (util::IsolatedPath), so that it
// cannot reorder the words around it; a path left empty as keydata::TextId::NoFileNamed says.
std::string ShownPath(const std::string& path);

// Every box and dialog opens over `window`.
keydata::ModifyPrompts WindowPrompts(QWidget* window);

}  // namespace ui
