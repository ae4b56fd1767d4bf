import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// Names a new watch folder and chooses whether it copies sub-folders. The main window fills in the
// proposed name, the source and the destination, and on okButtonClicked reads the name and the flag back.
Window {
    id: setupWindow

    property string watchFolderName: ""
    property bool isRecursive: false
    property string sourcePath: ""
    property string targetPath: ""

    signal okButtonClicked()

    readonly property string _hack: OurStyles.ControlStyles.hack

    title: qsTr("Watch Folder Setup") + _hack
    width: 600
    height: 270
    minimumWidth: 600
    maximumWidth: 600
    minimumHeight: 270
    maximumHeight: 270
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            setupWindow.destroy();
    }

    Action {
        id: okAction
        text: qsTr("OK") + setupWindow._hack
        // A watch folder without a name could not be told apart in its list.
        enabled: setupWindow.watchFolderName.trim().length > 0
        onTriggered: {
            setupWindow.okButtonClicked();
            setupWindow.close();
        }
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + setupWindow._hack
        onTriggered: setupWindow.close()
    }

    ColumnLayout {
        id: contentColumn
        objectName: "contentColumn"
        anchors.fill: parent
        spacing: 0

        Keys.onEscapePressed: cancelAction.trigger()
        Keys.onReturnPressed: {
            if (okAction.enabled)
                okAction.trigger();
        }
        Keys.onEnterPressed: {
            if (okAction.enabled)
                okAction.trigger();
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            Layout.topMargin: 40
            columns: 2
            rowSpacing: 6
            columnSpacing: 10

            OurControls.Heading2 {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                text: qsTr("Watch Folder Name") + setupWindow._hack
            }
            TextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                style: OurStyles.ControlStyles.textFieldStyle
                text: setupWindow.watchFolderName
                focus: true
                onTextChanged: setupWindow.watchFolderName = text
                onActiveFocusChanged: {
                    if (activeFocus)
                        selectAll();
                    else
                        deselect();
                }
            }

            Item { Layout.columnSpan: 2; Layout.preferredHeight: 10 }

            OurControls.Heading2 {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                text: qsTr("Source") + setupWindow._hack
            }
            OurControls.TextBlock {
                Layout.fillWidth: true
                elide: Text.ElideMiddle
                text: setupWindow.sourcePath
            }

            OurControls.Heading2 {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                text: qsTr("Destination") + setupWindow._hack
            }
            OurControls.TextBlock {
                Layout.fillWidth: true
                elide: Text.ElideMiddle
                text: setupWindow.targetPath
            }

            Item { Layout.columnSpan: 2; Layout.preferredHeight: 10 }

            OurControls.Heading2 { text: "" }
            CheckBox {
                objectName: "recursiveCheckBox"
                style: OurStyles.ControlStyles.checkBoxStyle
                text: qsTr("Copy directories recursively") + setupWindow._hack
                checked: setupWindow.isRecursive
                onClicked: setupWindow.isRecursive = checked
            }
        }

        OurControls.ButtonBand {
            OurControls.ButtonWhite { action: okAction }
            OurControls.ButtonWhite { action: cancelAction }
        }
    }
}
