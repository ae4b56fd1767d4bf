import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// One e-mail notification: its name, message and addresses. A layout only: both buttons just close it.
// The notifications window sets the title ("New Notification" or "Edit Notification").
Window {
    id: newNotificationWindow

    readonly property string _hack: OurStyles.ControlStyles.hack
    // The labels wrap within this width, so that a long translation leaves the fields their room and
    // the window its minimum size.
    readonly property int _labelWidth: 200

    width: 540
    height: 420
    minimumWidth: 540
    minimumHeight: 420
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            newNotificationWindow.destroy();
    }

    Action {
        id: okAction
        text: qsTr("OK") + newNotificationWindow._hack
        onTriggered: newNotificationWindow.close()
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + newNotificationWindow._hack
        onTriggered: newNotificationWindow.close()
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
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            Layout.topMargin: 30
            columns: 2
            rowSpacing: 10
            columnSpacing: 10

            OurControls.Heading2 {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                Layout.maximumWidth: newNotificationWindow._labelWidth
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignRight
                text: qsTr("Name") + newNotificationWindow._hack
            }
            TextField {
                Layout.fillWidth: true
                style: OurStyles.ControlStyles.textFieldStyle
                focus: true
            }

            OurControls.Heading2 {
                Layout.alignment: Qt.AlignRight | Qt.AlignTop
                Layout.maximumWidth: newNotificationWindow._labelWidth
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignRight
                text: qsTr("Custom Message") + newNotificationWindow._hack
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                TextArea {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 100
                    style: OurStyles.ControlStyles.textAreaStyle
                }
                CheckBox {
                    style: OurStyles.ControlStyles.checkBoxStyle
                    text: qsTr("Allow HTML tags") + newNotificationWindow._hack
                }
                CheckBox {
                    style: OurStyles.ControlStyles.checkBoxStyle
                    text: qsTr("Include Download Link") + newNotificationWindow._hack
                }
            }

            OurControls.Heading2 {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                Layout.maximumWidth: newNotificationWindow._labelWidth
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignRight
                text: qsTr("When a transfer completes, email") + newNotificationWindow._hack
            }
            TextField {
                Layout.fillWidth: true
                style: OurStyles.ControlStyles.textFieldStyle
            }

            OurControls.Heading2 {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                Layout.maximumWidth: newNotificationWindow._labelWidth
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignRight
                text: qsTr("If a transfer fails, email") + newNotificationWindow._hack
            }
            TextField {
                Layout.fillWidth: true
                style: OurStyles.ControlStyles.textFieldStyle
            }

            Item { width: 1; height: 1 }
            Text {
                Layout.fillWidth: true
                // Wraps within the column instead of widening it.
                Layout.preferredWidth: 100
                wrapMode: Text.WordWrap
                text: qsTr("Separate multiple email addresses with a comma") + newNotificationWindow._hack
                color: OurStyles.ControlStyles.theme.foregroundHeading
                font.family: OurStyles.ControlStyles.regularFont
                font.pixelSize: 12
                renderType: Text.NativeRendering
            }

            Item { Layout.columnSpan: 2; Layout.fillHeight: true }
        }

        OurControls.ButtonBand {
            OurControls.ButtonWhite { action: okAction }
            OurControls.ButtonWhite { action: cancelAction }
        }
    }
}
