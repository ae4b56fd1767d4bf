import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3
import "../Styles" as OurStyles

// The standard push button. Each side may drop its shadow border so that buttons can stand edge to
// edge; a dropped bottom or right border leaves a faint divider unless that is switched off too.
Button {
    id: button

    property int minimumWidth: 70
    property int minimumHeight: 27
    property int leftPadding: 10
    property int rightPadding: 10
    property int topPadding: 0
    property int bottomPadding: 0
    property bool borderTop: true
    property bool borderBottom: true
    property bool borderLeft: true
    property bool borderRight: true
    property bool horizontalDivider: true
    property bool verticalDivider: true
    default property Component content: null

    style: ButtonStyle {
        padding {
            left: button.leftPadding
            right: button.rightPadding
            top: button.topPadding
            bottom: button.bottomPadding
        }
        background: Item {
            implicitWidth: button.minimumWidth - (button.borderLeft ? 0 : 2)
            implicitHeight: button.minimumHeight - (button.borderTop ? 0 : 1) - (button.borderBottom ? 0 : 1)

            Rectangle {
                id: fill
                anchors {
                    fill: parent
                    topMargin: button.borderTop ? 1 : 0
                    bottomMargin: button.borderBottom ? 1 : 0
                    leftMargin: button.borderLeft ? 1 : 0
                    rightMargin: button.borderRight ? 1 : 0
                }
                color: OurStyles.ControlStyles.theme.buttonBackground
                Rectangle {
                    anchors.fill: parent
                    color: control.pressed ? OurStyles.ControlStyles.theme.buttonPressed
                                           : OurStyles.ControlStyles.theme.buttonHovered
                    visible: control.pressed || control.hovered
                }
            }
            ButtonBorders {
                anchors.fill: parent
                owner: button
                focused: control.activeFocus
            }
        }
        label: Item {
            implicitWidth: button.content ? contentLoader.implicitWidth : caption.implicitWidth
            implicitHeight: button.content ? contentLoader.implicitHeight : caption.implicitHeight
            Loader {
                id: contentLoader
                anchors.centerIn: parent
                sourceComponent: button.content
            }
            Text {
                id: caption
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: button.content === null
                text: control.text
                color: OurStyles.ControlStyles.theme.buttonForeground
                opacity: control.enabled ? 1 : 0.5
                font.family: OurStyles.ControlStyles.semiboldFont
                font.pixelSize: 14
                font.bold: true
                renderType: Text.NativeRendering
            }
        }
    }
}
