#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "io/secret_string.h"

class QCheckBox;
class QLineEdit;
class QWidget;

namespace larkvault {

class TDMCommon;
class TWindowPrompts;

// The password row's memory: the Remember and Show Password boxes, and the password
// the data folder remembers in the secret store (never in the settings file). It
// reacts to every change of the two boxes, by mouse, keyboard or assistive
// technology. While the store works, the Remember box stays enabled (so the focus
// stays on it); a change made meanwhile is carried out when the store has answered.
class TRememberedPassword : public QObject {
    Q_OBJECT
public:
    // window: the parent of the boxes and of the prompts; every object outlives this one.
    TRememberedPassword(TDMCommon& module, QLineEdit& passwordBox, QCheckBox& rememberBox, QCheckBox& showBox,
                        TWindowPrompts& prompts, QWidget& window);

    // At show time: both boxes as the settings file has them (an unticked Show
    // Password masks the box and stores "0" again), the remembered password in the
    // password box; moves an older version's password (settings file, or the entry
    // all data folders shared) to this data folder's entry while Remember is on, and
    // deletes it otherwise.
    void Load();
    // Gives the remembered password up, as restoring the defaults does: the entry is
    // deleted and Remember unticked.
    void Forget();

private:
    void RememberToggled(bool checked);
    void ShowToggled(bool checked);
    // Stores the password box's text and then RememberPsw=1, or refuses.
    void Remember();
    // RememberPsw=0 and the entry deleted.
    void Unremember();
    // Once the store has answered: carries out a change of the box made meanwhile.
    void Settle();
    // Remember cannot be kept: the box unticked, RememberPsw=0, the user told why.
    void Refuse(const QString& reason);
    void SetRememberBox(bool checked);
    void PutIntoPasswordBox(const TSecretString& password);

    // The remembered password at start: this data folder's entry, else the shared one
    // until SharedEntryChecked; the shared entry is erased then either way.
    void ReadOwnEntry();

    // What older versions left behind (legacy_password_move.cpp).
    // The password the settings file kept, into the box and the store.
    void MoveSettingsFilePassword(const TSecretString& password);
    void ReadSharedEntry();
    // Stores a password found where an older version kept it (from names the place
    // for the log); done runs when it is stored.
    void MovePassword(const TSecretString& password, const char* from, std::function<void()> done);
    void EraseSharedEntry();

    std::string OwnKey() const;

    TDMCommon& m_module;
    QLineEdit& m_passwordBox;
    QCheckBox& m_rememberBox;
    QCheckBox& m_showBox;
    TWindowPrompts& m_prompts;
    QWidget& m_window;
    // What the settings file and the store hold: the password remembered or not.
    bool m_remembered = false;
    // A store job of the Remember box is running.
    bool m_busy = false;
};

}  // namespace larkvault
