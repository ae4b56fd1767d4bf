import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../../../Controls" as OurControls
import "../../../../Styles" as OurStyles
import Vantorel.Tolvanrix 1.0

// A user's new password, typed twice. Destroys itself once closed.
Window {
    id: resetPasswordWindow

    signal okButtonClicked(string password)
    signal cancelButtonClicked()

    // The same title in every language.
    title: "Reset Password"
    width: 350
    height: 170
    minimumWidth: 350
    maximumWidth: 350
    minimumHeight: 170
    maximumHeight: 170
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            resetPasswordWindow.destroy();
    }

    Action {
        id: okAction
        text: qsTr("OK") + OurStyles.ControlStyles.hack
        // The login refuses whitespace in a password, so such a password would lock the user out.
        enabled: passwordField.text.length > 0 && passwordField.text === verifyField.text
                 && !LoginRules.containsLoginWhitespace(passwordField.text)
        onTriggered: {
            resetPasswordWindow.okButtonClicked(passwordField.text);
            resetPasswordWindow.close();
        }
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + OurStyles.ControlStyles.hack
        onTriggered: {
            resetPasswordWindow.cancelButtonClicked();
            resetPasswordWindow.close();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Keys.onReturnPressed: {
            if (okAction.enabled)
                okAction.trigger();
        }
        Keys.onEnterPressed: {
            if (okAction.enabled)
                okAction.trigger();
        }
        // Escape closes without the cancel signal.
        Keys.onEscapePressed: resetPasswordWindow.close()

        GridLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 30
            columns: 2
            columnSpacing: 10
            rowSpacing: 5

            OurControls.TextBlock {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                text: qsTr("New password") + OurStyles.ControlStyles.hack
            }
            TextField {
                id: passwordField
                objectName: "passwordTextField"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                focus: true
                style: OurStyles.ControlStyles.textFieldStyle
                Component.onCompleted: forceActiveFocus()
            }

            OurControls.TextBlock {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                text: qsTr("Verify password") + OurStyles.ControlStyles.hack
            }
            TextField {
                id: verifyField
                objectName: "verifyPasswordTextField"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                style: OurStyles.ControlStyles.textFieldStyle
            }
        }

        OurControls.ButtonBand {
            OurControls.ButtonWhite {
                objectName: "OK"
                action: okAction
            }
            OurControls.ButtonWhite {
                objectName: "Cancel"
                action: cancelAction
            }
        }
    }
}
