#pragma once
// The batch tool's answers to a label's prompted objects: "--set NAME=VALUE", NAME being the
// hint words the object asks with. A job is refused unless every hint is answered and every
// answered barcode takes its value.

#include "page/Prompts.h"

#include <QStringList>

namespace quill::draw {
class TBaseCanvas;
}

namespace quill::cli {

// The answers the words of the --set options give for `label` (the words without "--set"). A
// word without "=" ends the command with status 1, a NAME no prompted object asks with status
// 2, a hint left unanswered or a value a barcode refuses with status 3; each message names the
// hints concerned. `label` is not changed.
page::TPromptAnswers ReadPromptAnswers(const QStringList& words, draw::TBaseCanvas& label);

} // namespace quill::cli
