import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// Asks for the job name of a transfer about to start. The main window fills in the proposed name, the
// source and the destination, and on okButtonClicked reads the name back.
Window {
    id: transferSettingsWindow

    property bool isUpload: false
    property string transferName: ""
    property string sourcePath: ""
    property string targetPath: ""

    signal okButtonClicked()

    readonly property string _hack: OurStyles.ControlStyles.hack
    readonly property var _generalData: typeof gl_main !== "undefined" && gl_main !== null && gl_main.settingsData
                                        ? gl_main.settingsData.generalData : null

    title: qsTr("Job Name") + _hack
    width: 550
    height: 220
    minimumWidth: 550
    maximumWidth: 550
    minimumHeight: 220
    maximumHeight: 220
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            transferSettingsWindow.destroy();
    }

    Action {
        id: okAction
        text: qsTr("OK") + transferSettingsWindow._hack
        onTriggered: {
            transferSettingsWindow.okButtonClicked();
            transferSettingsWindow.close();
        }
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + transferSettingsWindow._hack
        onTriggered: transferSettingsWindow.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Keys.onEscapePressed: cancelAction.trigger()
        Keys.onReturnPressed: okAction.trigger()
        Keys.onEnterPressed: okAction.trigger()

        GridLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 30
            columns: 2
            columnSpacing: 15
            rowSpacing: 0

            OurControls.Heading2 {
                text: qsTr("Job Name") + transferSettingsWindow._hack
            }
            TextField {
                id: jobNameField
                objectName: "jobNameField"
                Layout.fillWidth: true
                style: OurStyles.ControlStyles.textFieldStyle
                text: transferSettingsWindow.transferName
                onTextChanged: transferSettingsWindow.transferName = text
                onActiveFocusChanged: {
                    if (activeFocus)
                        selectAll();
                    else
                        deselect();
                }
                Component.onCompleted: forceActiveFocus()
            }

            Item { Layout.columnSpan: 2; Layout.preferredHeight: 10; width: 1 }

            OurControls.Heading2 {
                text: qsTr("Source") + transferSettingsWindow._hack
            }
            OurControls.TextBlock {
                Layout.fillWidth: true
                text: transferSettingsWindow.sourcePath
                elide: Text.ElideMiddle
            }
            OurControls.Heading2 {
                text: qsTr("Destination") + transferSettingsWindow._hack
            }
            OurControls.TextBlock {
                Layout.fillWidth: true
                text: transferSettingsWindow.targetPath
                elide: Text.ElideMiddle
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 57
            color: OurStyles.ControlStyles.theme.backgroundPanel2

            CheckBox {
                objectName: "dontPromptCheckBox"
                anchors { left: parent.left; leftMargin: 30; verticalCenter: parent.verticalCenter }
                text: qsTr("Do not prompt for a job name again") + transferSettingsWindow._hack
                style: OurStyles.ControlStyles.checkBoxStyle
                onCheckedChanged: {
                    if (transferSettingsWindow._generalData)
                        transferSettingsWindow._generalData.dontPromptForATransferName = checked;
                }
            }
            Row {
                anchors { right: parent.right; rightMargin: 30; verticalCenter: parent.verticalCenter }
                spacing: 10
                OurControls.ButtonWhite { objectName: "okButton"; action: okAction }
                OurControls.ButtonWhite { objectName: "cancelButton"; action: cancelAction }
            }
        }
    }
}
