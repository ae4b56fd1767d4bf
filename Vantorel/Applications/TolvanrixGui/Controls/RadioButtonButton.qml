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
            Rectangle { visible: button.borderTop; anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: OurStyles.ControlStyles.theme.buttonShadow }
            Rectangle { visible: button.borderBottom; anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: OurStyles.ControlStyles.theme.buttonShadow }
            Rectangle { visible: button.borderLeft; anchors { top: parent.top; bottom: parent.bottom; left: parent.left } width: 1; color: OurStyles.ControlStyles.theme.buttonShadow }
            Rectangle { visible: button.borderRight; anchors { top: parent.top; bottom: parent.bottom; right: parent.right } width: 1; color: OurStyles.ControlStyles.theme.buttonShadow }
            Rectangle { visible: !button.borderBottom && button.verticalDivider; anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: "black"; opacity: 0.08 }
            Rectangle { visible: !button.borderRight && button.horizontalDivider; anchors { top: parent.top; bottom: parent.bottom; right: parent.right } width: 1; color: "black"; opacity: 0.08 }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.color: OurStyles.ControlStyles.theme.focusBorder
                visible: control.activeFocus
            }
            Loader {
                anchors.centerIn: parent
                sourceComponent: button.content
            }
            Text {
                id: caption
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
