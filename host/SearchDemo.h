#pragma once

#include <QString>

namespace host {

class Plugin;
class UnexpectedWindows;

// Opens one of the plug-in's search dialogs (global, global2, global5, global5report) on the demo
// database's customers or purchase orders, as a screen of the suite would, and returns what the
// operator chose as text. With a screenshot folder it does not wait for a person: it searches, ticks
// or sorts as the dialog invites, renders the dialog to DIR/<dialog>.png and cancels it; any other
// modal window on the way goes to the unexpected windows.
QString runSearchDemo(Plugin& plugin, const QString& dialog, const QString& screenshotDir,
                      UnexpectedWindows& unexpected);

} // namespace host
