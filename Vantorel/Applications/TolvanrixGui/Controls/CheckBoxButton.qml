import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3
import "../Styles" as OurStyles

// A check box drawn as a push button without indicator: checked shows it pressed.
CheckBox {
    id: button

    property int minimumWidth: 70
    property int minimumHeight: 27
    property bool borderTop: true
    property bool borderBottom: true
    property bool borderLeft: true
    property bool borderRight: true
    property bool horizontalDivider: true
    property bool verticalDivider: true
    default property Component content: null

    style: CheckBoxStyle {
        spacing: 0
        indicator: Item {}
        label: Item {
            implicitWidth: Math.max(button.minimumWidth - (button.borderLeft ? 0 : 2), caption.implicitWidth + 20)
            implicitHeight: button.minimumHeight - (button.borderTop ? 0 : 1) - (button.borderBottom ? 0 : 1)
            Rectangle {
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
                    color: control.checked ? OurStyles.ControlStyles.theme.buttonChecked
                                           : (control.pressed ? OurStyles.ControlStyles.theme.buttonPressed
                                                              : OurStyles.ControlStyles.theme.buttonHovered)
                    visible: control.checked || control.pressed || control.hovered
                }
            }
            ButtonBorders {
                anchors.fill: parent
                owner: button
                focused: control.activeFocus
            }
            Loader {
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
