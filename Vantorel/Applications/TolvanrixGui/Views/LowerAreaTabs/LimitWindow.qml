import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// Edits the bandwidth limit of the running transfer: no limit, or a whole number of megabits or
// gigabits per second. Made hidden by its creator, filled in, shown; it destroys itself once closed.
Window {
    id: limitWindow

    property bool isLimitedValue: true
    property string rawBandwidthTextFieldValue: ""
    property int currentlySelectedBitrateIndex: 1

    signal okButtonClicked()
    signal cancelButtonClicked()

    readonly property string _hack: OurStyles.ControlStyles.hack
    // A number is needed even to clear the limit, so that OK never sends a value that cannot be read.
    readonly property bool _canAccept: rawBandwidthTextFieldValue.length > 0 && Number(rawBandwidthTextFieldValue) > 0

    title: qsTr("Transfer Limit") + _hack
    width: 350
    height: 180
    minimumWidth: 350
    maximumWidth: 350
    minimumHeight: 180
    maximumHeight: 180
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            limitWindow.destroy();
    }

    Action {
        id: okAction
        text: qsTr("OK") + limitWindow._hack
        enabled: limitWindow._canAccept
        onTriggered: {
            limitWindow.okButtonClicked();
            limitWindow.close();
        }
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + limitWindow._hack
        onTriggered: {
            limitWindow.cancelButtonClicked();
            limitWindow.close();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Keys.onEscapePressed: {
            if (cancelAction.enabled)
                cancelAction.trigger();
        }
        Keys.onReturnPressed: {
            if (okAction.enabled)
                okAction.trigger();
        }
        Keys.onEnterPressed: {
            if (okAction.enabled)
                okAction.trigger();
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            spacing: 10

            CheckBox {
                objectName: "limitCheckBox"
                text: qsTr("Limit Transfer") + limitWindow._hack
                checked: limitWindow.isLimitedValue
                style: OurStyles.ControlStyles.checkBoxStyle
                onClicked: limitWindow.isLimitedValue = checked
            }

            RowLayout {
                Layout.leftMargin: 22
                spacing: 10

                OurControls.Heading2 {
                    text: qsTr("Limit To") + limitWindow._hack
                }
                TextField {
                    id: bandwidthField
                    objectName: "bandwidthField"
                    Layout.preferredWidth: 75
                    enabled: limitWindow.isLimitedValue
                    validator: RegExpValidator { regExp: /^\d+$/ }
                    style: OurStyles.ControlStyles.textFieldStyle
                    text: limitWindow.rawBandwidthTextFieldValue
                    onTextChanged: limitWindow.rawBandwidthTextFieldValue = text
                }
                ComboBox {
                    id: unitCombo
                    objectName: "unitCombo"
                    Layout.preferredWidth: 85
                    enabled: limitWindow.isLimitedValue
                    model: typeof gl_main !== "undefined" && gl_main !== null ? gl_main.transferLimitUnits : null
                    textRole: "display"
                    style: OurStyles.ControlStyles.comboBoxStyle
                    // Only the user's choice is written back: filling the list must not move the unit.
                    onActivated: limitWindow.currentlySelectedBitrateIndex = index
                    Binding {
                        target: unitCombo
                        property: "currentIndex"
                        value: limitWindow.currentlySelectedBitrateIndex
                    }
                }
            }
        }

        OurControls.ButtonBand {
            rightMargin: 20
            OurControls.ButtonWhite { objectName: "okButton"; action: okAction }
            OurControls.ButtonWhite {
                id: cancelButton
                objectName: "cancelButton"
                action: cancelAction
                focus: true
                Component.onCompleted: forceActiveFocus()
            }
        }
    }
}
