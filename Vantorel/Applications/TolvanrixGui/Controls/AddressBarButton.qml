import QtQuick 2.4
import QtQuick.Controls 1.3
import "../Styles" as OurStyles

// One folder level of a file pane's address bar.
Button {
    property string relativeFolder: ""
    signal clickedSignal(string relativeFolder)

    style: OurStyles.ControlStyles.buttonStyleAddress
    onClicked: clickedSignal(relativeFolder)
}
