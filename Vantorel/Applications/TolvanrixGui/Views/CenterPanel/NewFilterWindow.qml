import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// One file filter: its name, description and exclusion rules. A layout only: both buttons just close it.
// The filters window sets the title ("New Filter" or "Edit Filter").
Window {
    id: newFilterWindow

    readonly property string _hack: OurStyles.ControlStyles.hack

    width: 580
    height: 480
    minimumWidth: 580
    minimumHeight: 480
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            newFilterWindow.destroy();
    }

    Action {
        id: okAction
        text: qsTr("OK") + newFilterWindow._hack
        onTriggered: newFilterWindow.close()
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + newFilterWindow._hack
        onTriggered: newFilterWindow.close()
    }

    ExclusiveGroup { id: matchGroup }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Keys.onEscapePressed: cancelAction.trigger()
        Keys.onReturnPressed: okAction.trigger()
        Keys.onEnterPressed: okAction.trigger()

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            Layout.topMargin: 30
            spacing: 10

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                rowSpacing: 10
                columnSpacing: 10

                OurControls.Heading2 {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: qsTr("Name") + newFilterWindow._hack
                }
                TextField {
                    Layout.fillWidth: true
                    style: OurStyles.ControlStyles.textFieldStyle
                    focus: true
                }

                OurControls.Heading2 {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: qsTr("Description") + newFilterWindow._hack
                }
                TextField {
                    Layout.fillWidth: true
                    style: OurStyles.ControlStyles.textFieldStyle
                }

                Item { width: 1; height: 1 }
                RowLayout {
                    spacing: 20
                    RadioButton {
                        objectName: "matchAllRadioButton"
                        style: OurStyles.ControlStyles.radioButtonStyle
                        exclusiveGroup: matchGroup
                        checked: true
                        text: qsTr("Match all rules") + newFilterWindow._hack
                    }
                    RadioButton {
                        objectName: "matchAnyRadioButton"
                        style: OurStyles.ControlStyles.radioButtonStyle
                        exclusiveGroup: matchGroup
                        text: qsTr("Match any rules") + newFilterWindow._hack
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                OurControls.Heading2 {
                    Layout.fillWidth: true
                    text: qsTr("Exclude files where") + newFilterWindow._hack
                }
                OurControls.ButtonWhite {
                    text: qsTr("Add rule") + newFilterWindow._hack
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                ComboBox {
                    Layout.preferredWidth: OurStyles.ControlStyles.comboBoxWidth(100, model)
                    style: OurStyles.ControlStyles.comboBoxStyle
                    currentIndex: 0
                    model: [qsTr("Path") + newFilterWindow._hack, qsTr("Directory") + newFilterWindow._hack,
                            qsTr("Filename") + newFilterWindow._hack, qsTr("Extension") + newFilterWindow._hack]
                }
                ComboBox {
                    Layout.preferredWidth: OurStyles.ControlStyles.comboBoxWidth(140, model)
                    style: OurStyles.ControlStyles.comboBoxStyle
                    currentIndex: 0
                    model: [qsTr("Matches") + newFilterWindow._hack, qsTr("Does not match") + newFilterWindow._hack,
                            qsTr("Contains") + newFilterWindow._hack, qsTr("Does not contain") + newFilterWindow._hack]
                }
                TextField {
                    Layout.fillWidth: true
                    style: OurStyles.ControlStyles.textFieldStyle
                }
                OurControls.ButtonTransparent {
                    Image {
                        source: "qrc:///Images/TrashBlack.svg"
                        sourceSize { width: 16; height: 16 }
                    }
                }
            }

            Item { Layout.fillHeight: true }
        }

        OurControls.ButtonBand {
            OurControls.ButtonWhite { action: okAction }
            OurControls.ButtonWhite { action: cancelAction }
        }
    }
}
