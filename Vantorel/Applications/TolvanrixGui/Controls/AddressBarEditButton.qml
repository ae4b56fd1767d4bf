import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../Styles" as OurStyles

// Fills the empty rest of a file pane's address bar; clicking it does nothing.
Button {
    style: OurStyles.ControlStyles.buttonStyleAddressEdit
    Layout.fillWidth: true
    Layout.minimumWidth: 20
}
