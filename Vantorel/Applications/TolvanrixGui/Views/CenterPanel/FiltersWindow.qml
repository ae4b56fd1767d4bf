import QtQuick 2.4

// The list of file filters. A layout only: no view model serves it yet, so the list stays
// empty and its buttons only open the new-filter window.
NamedListWindow {
    title: qsTr("Filters") + _hack
    nameColumnTitle: qsTr("Name") + _hack
    editText: qsTr("Edit") + _hack
    newText: qsTr("New Filter") + _hack
    okText: qsTr("OK") + _hack
    editWindowTitle: qsTr("Edit Filter") + _hack
    newWindowTitle: qsTr("New Filter") + _hack
    entryWindowQml: "qrc:///Views/CenterPanel/NewFilterWindow.qml"
}
