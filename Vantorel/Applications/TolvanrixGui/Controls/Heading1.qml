import QtQuick 2.4
import "../Styles" as OurStyles

Text {
    // What a view shows may come from a server or another user; markup is for the views that ask for it.
    textFormat: Text.PlainText
    color: OurStyles.ControlStyles.theme.foregroundHeading
    font.family: OurStyles.ControlStyles.regularFont
    font.pixelSize: 16
    font.bold: true
    renderType: Text.NativeRendering
}
