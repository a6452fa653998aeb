#pragma once

#include <functional>
#include <string>

#include "document/autosave.h"
#include "editor/recovery_state.h"

// This run's auto-save session: the copies of the document, this run's lock in the recovery folder,
// the prompt for the work of an editor that ended without quitting and the File > "Recover
// Auto-Save..." window.
namespace orva {

class Document;
class StatusLine;

struct RecoverySession {
    Autosave autosave;
    RecoveryState recovery;
    int autosaveSecondsOverride = -1; // from the command line; negative: the preference
    std::string lock;                 // this run's lock file; empty when there is none
};

// Starts the session in `folder` (nothing when it is empty or a session runs): the lock, auto-save
// every `autosaveSeconds` (negative: the preference; 0: off) and, when an editor that ended without
// quitting left a copy newer than its scene, the prompt for it. Problems go to `status` as warnings.
void startRecoverySession(RecoverySession& session, const std::string& folder, int autosaveSeconds,
                          StatusLine& status);
// The clean end of the session: the copies and the lock go. Safe to call twice.
void endRecoverySession(RecoverySession& session);
// Once a frame: writes a copy of `document` when one is due (`preferenceSeconds` apart unless the
// command line said otherwise) and reports a finished or failed one on `status`.
void tickAutosave(RecoverySession& session, const Document& document, int preferenceSeconds, double now,
                  StatusLine& status);
// A recovered copy of an editor that is gone becomes this session's (a later auto-save replaces it);
// a copy of a running editor stays that editor's.
void adoptRecoveredCopy(RecoverySession& session, const std::string& file, const io::RecoveryInfo& info);

// Reads the list of every recovery file again and opens the window listing them.
void openRecoveryWindow(RecoverySession& session, StatusLine& status);

// What the prompt's answers do; each gets the file or scene path and reports its own failures.
struct RecoveryPromptActions {
    std::function<bool(const std::string& recoveryFile)> recover;
    std::function<bool(const std::string& scenePath)> openSaved;
};
// The "Recover Work" prompt; it opens once `mayOpen` is true (nothing else takes the first click).
// Discard deletes the copy and says so on `status`. After any answer the locks of the editors that
// ended without quitting go.
void drawRecoveryPrompt(RecoverySession& session, bool mayOpen, StatusLine& status,
                        const RecoveryPromptActions& actions);
// The "Recover Auto-Save" window while it is open; "Open" closes it and hands the file to `chosen`.
void drawRecoveryWindow(RecoverySession& session, const std::function<void(const std::string& file)>& chosen);

} // namespace orva
