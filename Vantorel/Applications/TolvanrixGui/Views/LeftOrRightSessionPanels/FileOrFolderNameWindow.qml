import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// Asks for one name (rename, new folder); the caller sets the title. Destroys itself once closed.
Window {
    id: nameWindow

    property string nameTextFieldText: ""

    signal okButtonClicked(string textFieldValue)
    signal cancelButtonClicked()

    // The part of a name before its first ".", so that typing replaces the name and keeps the extension.
    function baseNameLength(name) {
        var dot = name.indexOf(".");
        return dot < 0 ? name.length : dot;
    }

    width: 420
    height: 140
    minimumWidth: 400
    maximumWidth: 450
    minimumHeight: 140
    maximumHeight: 140
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            nameWindow.destroy();
    }

    Action {
        id: okAction
        text: qsTr("OK") + OurStyles.ControlStyles.hack
        shortcut: "Return"
        onTriggered: {
            nameWindow.okButtonClicked(nameField.text);
            nameWindow.close();
        }
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + OurStyles.ControlStyles.hack
        shortcut: "Escape"
        onTriggered: {
            nameWindow.cancelButtonClicked();
            nameWindow.close();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            spacing: 10

            OurControls.Heading2 {
                text: qsTr("Name") + OurStyles.ControlStyles.hack
            }
            TextField {
                id: nameField
                objectName: "nameTextField"
                Layout.fillWidth: true
                text: nameWindow.nameTextFieldText
                style: OurStyles.ControlStyles.textFieldStyle
                focus: true
                Component.onCompleted: forceActiveFocus()
                onActiveFocusChanged: {
                    if (activeFocus)
                        select(0, nameWindow.baseNameLength(text));
                    else
                        deselect();
                }
            }
        }

        OurControls.ButtonBand {
            rightMargin: 20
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
