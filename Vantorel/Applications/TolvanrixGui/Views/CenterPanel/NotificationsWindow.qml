import QtQuick 2.4

// The list of e-mail notifications. A layout only: no view model serves it yet, so the list stays
// empty and its buttons only open the new-notification window.
NamedListWindow {
    title: qsTr("Notifications") + _hack
    nameColumnTitle: qsTr("Name") + _hack
    editText: qsTr("Edit") + _hack
    newText: qsTr("New Notification") + _hack
    okText: qsTr("OK") + _hack
    editWindowTitle: qsTr("Edit Notification") + _hack
    newWindowTitle: qsTr("New Notification") + _hack
    entryWindowQml: "qrc:///Views/CenterPanel/NewNotificationWindow.qml"
}
