import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3
import "../Styles" as OurStyles

// A radio button drawn as a flat button without indicator: the checked one shows a blue bar at its left.
RadioButton {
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

    style: RadioButtonStyle {
        spacing: 0
        indicator: Item {}
        label: Item {
            implicitWidth: Math.max(button.minimumWidth - (button.borderLeft ? 0 : 2), caption.implicitWidth + 25)
            implicitHeight: button.minimumHeight - (button.borderTop ? 0 : 1) - (button.borderBottom ? 0 : 1)
            Rectangle {
                anchors {
                    fill: parent
                    topMargin: button.borderTop ? 1 : 0
                    bottomMargin: button.borderBottom ? 1 : 0
                    leftMargin: button.borderLeft ? 1 : 0
                    rightMargin: button.borderRight ? 1 : 0
                }
                color: control.checked ? OurStyles.ControlStyles.theme.buttonBackground : Qt.rgba(0, 0, 0, 0.05)
                Rectangle {
                    anchors.fill: parent
                    color: control.pressed ? OurStyles.ControlStyles.theme.buttonPressed
                                           : OurStyles.ControlStyles.theme.buttonHovered
                    visible: !control.checked && (control.pressed || control.hovered)
                }
                Rectangle {
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                    width: 5
                    color: OurStyles.ControlStyles.theme.highlightBlue
                    visible: control.checked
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
                anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
                visible: button.content === null
                text: control.text
                color: OurStyles.ControlStyles.theme.foregroundHeading
                opacity: control.enabled ? 1 : 0.5
                font.family: OurStyles.ControlStyles.regularFont
                font.pixelSize: 12
                renderType: Text.NativeRendering
            }
        }
    }
}
