import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../../../Controls" as OurControls
import "../../../../Styles" as OurStyles

// One share's path and name, for adding or editing; the path can be picked with the folder browser.
// Destroys itself once closed.
Window {
    id: addShareWindow

    property var injectedFolderBrowser: null
    property string nameValue: ""
    property string pathValue: ""

    signal okButtonClicked(string name, string path)

    title: qsTr("Add share") + OurStyles.ControlStyles.hack
    width: 450
    height: 170
    minimumWidth: 450
    maximumWidth: 450
    minimumHeight: 170
    maximumHeight: 170
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            addShareWindow.destroy();
    }

    function browseForFolder() {
        var window = mainWindow.createWindowCentered("qrc:///Views/LeftOrRightSessionPanels/FolderBrowserWindow.qml",
                                                     addShareWindow);
        if (window === null)
            return;
        window.setTheFolderBrowserViewModel(injectedFolderBrowser, true);
        window.selectButtonClicked.connect(function() {
            pathField.text = window.getSelectedEffectiveFileOrFolderPath();
            nameField.forceActiveFocus();
        });
        window.show();
    }

    Action {
        id: okAction
        text: qsTr("OK") + OurStyles.ControlStyles.hack
        enabled: pathField.text.length > 0 && nameField.text.length > 0
        onTriggered: {
            addShareWindow.okButtonClicked(nameField.text, pathField.text);
            addShareWindow.close();
        }
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + OurStyles.ControlStyles.hack
        onTriggered: addShareWindow.close()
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
            columns: 3
            columnSpacing: 10
            rowSpacing: 5

            OurControls.TextBlock {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                text: qsTr("Share") + OurStyles.ControlStyles.hack
            }
            TextField {
                id: pathField
                objectName: "pathTextField"
                Layout.fillWidth: true
                text: addShareWindow.pathValue
                focus: true
                // Any path a Linux server may hold; the server checks that it exists and may be shared.
                validator: RegExpValidator { regExp: /^[^\x00-\x1f\x7f]+$/ }
                style: OurStyles.ControlStyles.textFieldStyle
                Component.onCompleted: forceActiveFocus()
            }
            OurControls.ButtonWhite {
                objectName: "browseButton"
                text: "..."
                minimumWidth: 35
                Layout.minimumWidth: 35
                onClicked: addShareWindow.browseForFolder()
            }

            OurControls.TextBlock {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                text: qsTr("Name") + OurStyles.ControlStyles.hack
            }
            TextField {
                id: nameField
                objectName: "nameTextField"
                Layout.fillWidth: true
                text: addShareWindow.nameValue
                validator: RegExpValidator { regExp: /^[^\/\\\+<>|.?$&#*]+$/ }
                style: OurStyles.ControlStyles.textFieldStyle
            }
            Item { width: 1; height: 1 }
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
