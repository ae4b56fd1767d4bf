import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../../../Controls" as OurControls
import "../../../../Styles" as OurStyles

// The server's data-channel preference: UDP, TCP or none. Only servers that support it can be changed.
Item {
    id: advancedTab
    objectName: "advancedTab"

    readonly property var _configuration: configurationWindow.session ? configurationWindow.session.configuration : null
    readonly property var _advanced: _configuration ? _configuration.advancedData : null
    readonly property bool _editable: _configuration !== null && _configuration.showAdvancedTab === true

    opacity: _editable ? 1 : 0.5

    ColumnLayout {
        anchors { fill: parent; topMargin: 30; leftMargin: 30; rightMargin: 30; bottomMargin: 15 }
        spacing: 5

        OurControls.Heading1 {
            text: qsTr("Protocol preference") + OurStyles.ControlStyles.hack
        }

        ExclusiveGroup { id: preferenceGroup }

        RadioButton {
            id: udpButton
            objectName: "udpRadioButton"
            text: "UDP"
            exclusiveGroup: preferenceGroup
            enabled: advancedTab._editable
            style: OurStyles.ControlStyles.radioButtonStyle
            onClicked: {
                if (advancedTab._advanced)
                    advancedTab._advanced.preferenceUdpSelected = true;
            }
        }
        RadioButton {
            id: tcpButton
            objectName: "tcpRadioButton"
            text: "TCP"
            exclusiveGroup: preferenceGroup
            enabled: advancedTab._editable
            style: OurStyles.ControlStyles.radioButtonStyle
            onClicked: {
                if (advancedTab._advanced)
                    advancedTab._advanced.preferenceTcpSelected = true;
            }
        }
        RadioButton {
            id: noneButton
            objectName: "noneRadioButton"
            text: qsTr("None") + OurStyles.ControlStyles.hack
            exclusiveGroup: preferenceGroup
            enabled: advancedTab._editable
            style: OurStyles.ControlStyles.radioButtonStyle
            onClicked: {
                if (advancedTab._advanced)
                    advancedTab._advanced.preferenceNoneSelected = true;
            }
        }

        Item { Layout.fillHeight: true }
    }

    // The model's choice reaches the buttons through Binding elements, which a click does not break; a
    // click writes only the chosen button's true (the view model ignores false anyway).
    Binding {
        target: udpButton
        property: "checked"
        value: advancedTab._advanced !== null && advancedTab._advanced.preferenceUdpSelected === true
    }
    Binding {
        target: tcpButton
        property: "checked"
        value: advancedTab._advanced !== null && advancedTab._advanced.preferenceTcpSelected === true
    }
    Binding {
        target: noneButton
        property: "checked"
        value: advancedTab._advanced !== null && advancedTab._advanced.preferenceNoneSelected === true
    }
}
