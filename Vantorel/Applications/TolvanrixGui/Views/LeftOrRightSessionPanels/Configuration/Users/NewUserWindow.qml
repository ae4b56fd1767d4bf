import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../../../Controls" as OurControls
import "../../../../Styles" as OurStyles
import Vantorel.Tolvanrix 1.0

// A new (or duplicated) user's name and password; the caller sets the title. Destroys itself once closed.
Window {
    id: newUserWindow

    signal okButtonClicked(string username, string password)
    signal cancelButtonClicked()

    width: 340
    height: 210
    minimumWidth: 340
    maximumWidth: 340
    minimumHeight: 210
    maximumHeight: 210
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            newUserWindow.destroy();
    }

    Action {
        id: okAction
        text: qsTr("OK") + OurStyles.ControlStyles.hack
        // The login refuses whitespace in a password, so such a password would lock the user out.
        enabled: passwordField.text.length > 0 && passwordField.text === verifyField.text
                 && !LoginRules.containsLoginWhitespace(passwordField.text)
        onTriggered: {
            newUserWindow.okButtonClicked(usernameField.text, passwordField.text);
            newUserWindow.close();
        }
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + OurStyles.ControlStyles.hack
        onTriggered: {
            newUserWindow.cancelButtonClicked();
            newUserWindow.close();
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
        Keys.onEscapePressed: cancelAction.trigger()

        GridLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 30
            columns: 2
            columnSpacing: 10
            rowSpacing: 5

            OurControls.TextBlock {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                text: qsTr("Username") + OurStyles.ControlStyles.hack
            }
            TextField {
                id: usernameField
                objectName: "usernameTextField"
                Layout.fillWidth: true
                focus: true
                validator: RegExpValidator { regExp: /^[_\-a-zA-Z0-9]+$/ }
                style: OurStyles.ControlStyles.textFieldStyle
                Component.onCompleted: forceActiveFocus()
            }

            OurControls.TextBlock {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                text: qsTr("Password") + OurStyles.ControlStyles.hack
            }
            TextField {
                id: passwordField
                objectName: "passwordTextField"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                style: OurStyles.ControlStyles.textFieldStyle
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
