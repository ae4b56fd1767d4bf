import QtQuick 2.4
import "../Styles" as OurStyles

// The edges of the flat buttons, laid over their fill: a shadow line on each side the owner keeps, a
// faint divider where it drops its bottom or right border (unless that is switched off too), and the
// focus frame. The owner is a button with the border and divider properties of ButtonWhite.
Item {
    property Item owner
    property bool focused: false

    Rectangle {
        visible: owner.borderTop
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: OurStyles.ControlStyles.theme.buttonShadow
    }
    Rectangle {
        visible: owner.borderBottom
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: OurStyles.ControlStyles.theme.buttonShadow
    }
    Rectangle {
        visible: owner.borderLeft
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
        width: 1
        color: OurStyles.ControlStyles.theme.buttonShadow
    }
    Rectangle {
        visible: owner.borderRight
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: 1
        color: OurStyles.ControlStyles.theme.buttonShadow
    }
    Rectangle {
        visible: !owner.borderBottom && owner.verticalDivider
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: "black"
        opacity: 0.08
    }
    Rectangle {
        visible: !owner.borderRight && owner.horizontalDivider
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: 1
        color: "black"
        opacity: 0.08
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: OurStyles.ControlStyles.theme.focusBorder
        visible: focused
    }
}
