import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// A message or a question with two or three answers. Made hidden by its creator, configured, shown;
// it destroys itself once closed, so every use makes a fresh one.
Window {
    id: messageBox

    property string captionText: " "
    property string messageText: " "
    property string imageType: "None"
    property string buttonType: "OK"

    signal okButtonClicked()
    signal yesButtonClicked()
    signal noButtonClicked()
    signal cancelButtonClicked()

    readonly property bool _hasOk: buttonType === "OK" || buttonType === "OKCancel"
    readonly property bool _hasYesNo: buttonType === "YesNo" || buttonType === "YesNoCancel"
    readonly property bool _hasCancel: buttonType === "OKCancel" || buttonType === "YesNoCancel"
    readonly property string _imageSource: {
        switch (imageType) {
        case "Error": return "qrc:///Images/ErrorIcon.png";
        case "Warning": return "qrc:///Images/WarningIcon.png";
        case "Information": return "qrc:///Images/InfoIcon.png";
        case "Question": return "qrc:///Images/QuestionIcon.png";
        default: return "";
        }
    }

    // Opens at its minimum size, which the user may enlarge; a long message (a refused server
    // certificate says what to do about it) scrolls inside it.
    title: " "
    width: 400
    height: 200
    minimumWidth: 400
    minimumHeight: 200
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            messageBox.destroy();
    }

    Action {
        id: okAction
        text: qsTr("OK") + OurStyles.ControlStyles.hack
        onTriggered: {
            messageBox.okButtonClicked();
            messageBox.close();
        }
    }
    Action {
        id: yesAction
        text: qsTr("Yes") + OurStyles.ControlStyles.hack
        onTriggered: {
            messageBox.yesButtonClicked();
            messageBox.close();
        }
    }
    Action {
        id: noAction
        text: qsTr("No") + OurStyles.ControlStyles.hack
        onTriggered: {
            messageBox.noButtonClicked();
            messageBox.close();
        }
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + OurStyles.ControlStyles.hack
        onTriggered: {
            messageBox.cancelButtonClicked();
            messageBox.close();
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        spacing: 0
        focus: true
        Component.onCompleted: forceActiveFocus()

        Keys.onEscapePressed: {
            if (messageBox._hasCancel)
                cancelAction.trigger();
        }
        Keys.onReturnPressed: {
            if (messageBox._hasOk)
                okAction.trigger();
        }
        Keys.onEnterPressed: {
            if (messageBox._hasOk)
                okAction.trigger();
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Close enough to the edges and the caption that three lines of message fit the box at its
            // size: the usual failures, a sentence and its reason, show whole in every language.
            Layout.topMargin: 30
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            columns: 2
            rowSpacing: 10
            columnSpacing: 10

            // Keeps its cell even without an image, so the caption stays in the second column.
            Item {
                Layout.preferredWidth: image.visible ? image.implicitWidth : 0
                Layout.preferredHeight: image.visible ? image.implicitHeight : 0
                Layout.alignment: Qt.AlignVCenter
                Image {
                    id: image
                    source: messageBox._imageSource
                    visible: source != ""
                }
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: messageBox.captionText
                color: OurStyles.ControlStyles.theme.foregroundText
                font.family: OurStyles.ControlStyles.regularFont
                font.pixelSize: 24
                font.bold: true
                elide: Text.ElideRight
                renderType: Text.NativeRendering
            }

            OurControls.Heading1 {
                Layout.alignment: Qt.AlignTop
                text: ""
            }
            ScrollView {
                id: messageScroll
                objectName: "messageScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                style: OurStyles.ControlStyles.scrollViewStyle
                horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff
                OurControls.TextBlock {
                    id: messageTextBlock
                    objectName: "messageText"
                    width: messageScroll.width - 20
                    text: messageBox.messageText
                    wrapMode: Text.Wrap
                }
            }
        }

        OurControls.ButtonBand {
            OurControls.ButtonWhite { action: okAction; visible: messageBox._hasOk }
            OurControls.ButtonWhite { action: yesAction; visible: messageBox._hasYesNo }
            OurControls.ButtonWhite { action: noAction; visible: messageBox._hasYesNo }
            OurControls.ButtonWhite { action: cancelAction; visible: messageBox._hasCancel }
        }
    }
}
