import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3
import "../Styles" as OurStyles

// A frameless button that only shows itself when hovered or pressed; with content, the content is shown
// instead of the text.
Button {
    id: button

    property int minimumWidth: 26
    property int minimumHeight: 24
    default property Component content: null

    style: ButtonStyle {
        background: Rectangle {
            implicitWidth: button.minimumWidth
            implicitHeight: button.minimumHeight
            color: control.pressed ? "#41000000" : (control.hovered ? "#22FFFFFF" : "transparent")
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.color: "black"
                opacity: 0.1
                visible: control.activeFocus
            }
        }
        label: Item {
            implicitWidth: button.content ? contentLoader.implicitWidth : caption.implicitWidth
            implicitHeight: button.content ? contentLoader.implicitHeight : caption.implicitHeight
            Loader {
                id: contentLoader
                anchors.centerIn: parent
                sourceComponent: button.content
                opacity: !control.enabled ? 0.2 : (control.hovered ? 1 : 0.3)
            }
            Text {
                id: caption
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: button.content === null
                text: control.text
                color: OurStyles.ControlStyles.theme.foregroundText
                opacity: !control.enabled ? 0.2 : (control.hovered ? 1 : 0.4)
                font.family: OurStyles.ControlStyles.semiboldFont
                font.pixelSize: 14
                font.bold: true
                renderType: Text.NativeRendering
            }
        }
    }
}
