import QtQuick 2.4
import QtQuick.Layouts 1.1
import "../Styles" as OurStyles

// The band at the foot of a window that holds its buttons, given as children: a row at its right end,
// centred in height, 10 pixels between the buttons.
Rectangle {
    default property alias buttons: row.data
    property int rightMargin: 30

    Layout.fillWidth: true
    Layout.preferredHeight: 57
    color: OurStyles.ControlStyles.theme.backgroundPanel2

    Row {
        id: row
        anchors { right: parent.right; rightMargin: parent.rightMargin; verticalCenter: parent.verticalCenter }
        spacing: 10
    }
}
