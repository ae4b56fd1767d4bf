import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The running transfer of the active remote session: its speed on the dial, its progress, what it
// copies, and the buttons that change its bandwidth limit or stop it.
Item {
    id: dialContainer

    readonly property bool _hasMain: typeof gl_main !== "undefined" && gl_main !== null
    readonly property bool _hasMainWindow: typeof mainWindow !== "undefined" && mainWindow !== null
    readonly property var _session: _hasMain ? gl_main.activeRemoteSession : null
    readonly property var _transfers: _session ? _session.transfers : null
    readonly property bool _queueHasRows: _transfers && _transfers.transfersList
                                          ? _transfers.transfersList.rowCount() > 0 && _rowsChanged >= 0 : false
    readonly property string _hack: OurStyles.ControlStyles.hack

    // Set while the limit of the running transfer is being fetched; the answer or its failure clears it,
    // and so does the active session changing or the queue emptying: a request whose session went away
    // before it ran gets neither, and would otherwise keep "Edit" disabled for good.
    property bool limitRequestOutstanding: false
    on_SessionChanged: limitRequestOutstanding = false
    on_QueueHasRowsChanged: {
        if (!_queueHasRows)
            limitRequestOutstanding = false;
    }
    // Bumped when the queue's rows change, so that the bindings that count them read again.
    property int _rowsChanged: 0

    implicitWidth: 628
    width: 628
    enabled: !(_hasMainWindow && mainWindow.activeSessionIsReconnecting())

    function _text(value) {
        return value !== undefined && value !== null ? value : "";
    }

    function editBandwidthLimit() {
        if (gl_main.startEditBandwithLimitsForCurrentTransfer() === true)
            limitRequestOutstanding = true;
    }

    function confirmCancel() {
        if (!_hasMainWindow)
            return;
        var window = mainWindow.createWindowCentered("qrc:///Views/Utilities/MessageBoxWindow.qml", mainWindow, {
            "captionText": qsTr("Warning") + _hack,
            "messageText": qsTr("Are you sure you want to stop this transfer?") + _hack,
            "imageType": "Warning",
            "buttonType": "OKCancel"
        });
        if (window === null)
            return;
        window.okButtonClicked.connect(function() {
            // The session may have gone while the question was open.
            if (gl_main.activeRemoteSession && gl_main.activeRemoteSession.transfers)
                gl_main.activeRemoteSession.transfers.cancelTransfer(0);
        });
        window.show();
    }

    function _openLimitWindow(clientID, transferID, isLimited, bitrateAsString, selectedBitrateIndex) {
        if (!_hasMainWindow)
            return;
        var window = mainWindow.createWindowCentered("qrc:///Views/LowerAreaTabs/LimitWindow.qml", mainWindow, {
            "isLimitedValue": isLimited,
            "rawBandwidthTextFieldValue": bitrateAsString,
            "currentlySelectedBitrateIndex": selectedBitrateIndex
        });
        if (window === null)
            return;
        window.okButtonClicked.connect(function() {
            gl_main.setBandwithLimitsForTransfer(clientID, transferID, window.isLimitedValue,
                                                 window.rawBandwidthTextFieldValue,
                                                 window.currentlySelectedBitrateIndex);
        });
        window.show();
    }

    Connections {
        target: dialContainer._hasMain ? gl_main : null
        ignoreUnknownSignals: true
        function onBandwithLimitDataForCurrentTransferReady(clientID, transferID, isLimited, bitrateAsString,
                                                            selectedBitrateIndex) {
            dialContainer.limitRequestOutstanding = false;
            dialContainer._openLimitWindow(clientID, transferID, isLimited, bitrateAsString, selectedBitrateIndex);
        }
        function onBandwithLimitRequestFailed(clientID) {
            dialContainer.limitRequestOutstanding = false;
        }
    }
    Connections {
        target: dialContainer._transfers && dialContainer._transfers.transfersList
                ? dialContainer._transfers.transfersList : null
        ignoreUnknownSignals: true
        function onModelReset() { dialContainer._rowsChanged++; }
        function onRowsInserted() { dialContainer._rowsChanged++; }
        function onRowsRemoved() { dialContainer._rowsChanged++; }
    }

    RowLayout {
        anchors { fill: parent; margins: 15 }
        spacing: 20

        OurControls.Dial {
            Layout.fillHeight: true
            Layout.minimumWidth: height * 1.1
            Layout.preferredWidth: height * 1.1
            value: dialContainer._transfers ? dialContainer._transfers.speedNormalizedForDial : 0
            middleLabel: dialContainer._transfers ? dialContainer._text(dialContainer._transfers.rawSpeedForDialString) : ""
            middleLabelUnit: dialContainer._transfers
                             ? dialContainer._text(dialContainer._transfers.rawSpeedForDialStringUnits) : ""
            reconnecting: dialContainer._session ? dialContainer._session.isReconnecting === true : false
        }

        // Spaced so that the Source and Destination rows get their full height in the lower area's
        // smallest size, where 15 pixels between rows left them 36 and a scroll bar.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8

            OurControls.TextBlock {
                Layout.fillWidth: true
                text: dialContainer._transfers ? dialContainer._text(dialContainer._transfers.completedItemsTallyString) : ""
                elide: Text.ElideRight
            }
            OurControls.TextBlock {
                Layout.fillWidth: true
                text: dialContainer._transfers ? dialContainer._text(dialContainer._transfers.elapsedTimeString) : ""
                font.pixelSize: 12
                color: OurStyles.ControlStyles.theme.foregroundHeading
            }
            ProgressBar {
                Layout.fillWidth: true
                minimumValue: 0
                maximumValue: 100
                value: dialContainer._transfers ? dialContainer._transfers.percentDone : 0
                style: OurStyles.ControlStyles.blueProgressBarStyle
            }
            RowLayout {
                Layout.fillWidth: true
                OurControls.TextBlock {
                    Layout.fillWidth: true
                    text: dialContainer._transfers
                          ? dialContainer._text(dialContainer._transfers.bytesTransferredOfTotalString) : ""
                    font.pixelSize: 12
                    color: OurStyles.ControlStyles.theme.foregroundHeading
                }
                OurControls.TextBlock {
                    text: dialContainer._transfers ? dialContainer._text(dialContainer._transfers.percentDoneString) : ""
                    font.pixelSize: 12
                    color: OurStyles.ControlStyles.theme.foregroundHeading
                }
            }
            ScrollView {
                id: detailsScroll
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: details.implicitHeight
                style: OurStyles.ControlStyles.scrollViewStyle
                horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff

                GridLayout {
                    id: details
                    width: detailsScroll.viewport.width
                    columns: 2
                    columnSpacing: 10
                    rowSpacing: 2

                    OurControls.Heading2 { text: qsTr("Source") + dialContainer._hack }
                    OurControls.TextBlock {
                        Layout.fillWidth: true
                        text: dialContainer._transfers ? dialContainer._text(dialContainer._transfers.sourceString) : ""
                        elide: Text.ElideMiddle
                    }
                    OurControls.Heading2 { text: qsTr("Destination") + dialContainer._hack }
                    OurControls.TextBlock {
                        Layout.fillWidth: true
                        text: dialContainer._transfers ? dialContainer._text(dialContainer._transfers.destinationString) : ""
                        elide: Text.ElideMiddle
                    }
                    OurControls.Heading2 { text: "" }
                    OurControls.TextBlock {
                        Layout.fillWidth: true
                        text: dialContainer._transfers ? dialContainer._text(dialContainer._transfers.copyOptionsString) : ""
                    }
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 10

                OurControls.ButtonWhite {
                    objectName: "editButton"
                    text: qsTr("Edit") + dialContainer._hack
                    enabled: dialContainer._queueHasRows && !dialContainer.limitRequestOutstanding
                    onClicked: dialContainer.editBandwidthLimit()
                }
                OurControls.ButtonWhite {
                    objectName: "cancelButton"
                    text: qsTr("Cancel") + dialContainer._hack
                    enabled: dialContainer._queueHasRows
                    onClicked: dialContainer.confirmCancel()
                }
            }
        }
    }
}
