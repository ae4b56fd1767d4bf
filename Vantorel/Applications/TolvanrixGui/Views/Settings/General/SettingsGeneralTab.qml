import QtQuick 2.4
import QtQuick.Controls 1.3
import "../../../Styles" as OurStyles

// The general settings: each control writes the setting at once.
Rectangle {
    id: generalTab

    readonly property var _general: typeof gl_main !== "undefined" && gl_main && gl_main.settingsData
                                    ? gl_main.settingsData.generalData : null
    readonly property string _hack: OurStyles.ControlStyles.hack

    color: OurStyles.ControlStyles.theme.backgroundPanel1

    Column {
        anchors { fill: parent; margins: 30 }
        spacing: 20

        CheckBox {
            objectName: "dontPromptCheckBox"
            style: OurStyles.ControlStyles.checkBoxStyle
            text: qsTr("Do not prompt for a job name") + generalTab._hack
            checked: generalTab._general !== null && generalTab._general.dontPromptForATransferName === true
            onClicked: {
                if (generalTab._general)
                    generalTab._general.dontPromptForATransferName = checked;
            }
        }
        CheckBox {
            objectName: "darkThemeCheckBox"
            style: OurStyles.ControlStyles.checkBoxStyle
            text: qsTr("Dark theme") + generalTab._hack
            checked: generalTab._general !== null && generalTab._general.themeIsDark === true
            onClicked: {
                if (generalTab._general)
                    generalTab._general.themeIsDark = checked;
            }
        }

        // One layout at a time; a stored layout other than these three selects none of them.
        ExclusiveGroup { id: layoutGroup }
        RadioButton {
            objectName: "leftBrowserOnlyRadioButton"
            exclusiveGroup: layoutGroup
            style: OurStyles.ControlStyles.radioButtonStyle
            text: qsTr("Show left file browser") + generalTab._hack
            checked: generalTab._general !== null && generalTab._general.leftBrowserOnly === true
            onCheckedChanged: {
                if (generalTab._general)
                    generalTab._general.leftBrowserOnly = checked;
            }
        }
        RadioButton {
            objectName: "rightBrowserOnlyRadioButton"
            exclusiveGroup: layoutGroup
            style: OurStyles.ControlStyles.radioButtonStyle
            text: qsTr("Show right file browser") + generalTab._hack
            checked: generalTab._general !== null && generalTab._general.rightBrowserOnly === true
            onCheckedChanged: {
                if (generalTab._general)
                    generalTab._general.rightBrowserOnly = checked;
            }
        }
        RadioButton {
            objectName: "bothBrowsersRadioButton"
            exclusiveGroup: layoutGroup
            style: OurStyles.ControlStyles.radioButtonStyle
            text: qsTr("Show both file browsers") + generalTab._hack
            checked: generalTab._general !== null && generalTab._general.bothBrowsers === true
            onCheckedChanged: {
                if (generalTab._general)
                    generalTab._general.bothBrowsers = checked;
            }
        }

        CheckBox {
            objectName: "lowerPanelCheckBox"
            style: OurStyles.ControlStyles.checkBoxStyle
            text: qsTr("Show lower panel area") + generalTab._hack
            checked: generalTab._general !== null && generalTab._general.bottomPanelIsVisible === true
            onClicked: {
                if (generalTab._general)
                    generalTab._general.bottomPanelIsVisible = checked;
            }
        }
    }
}
