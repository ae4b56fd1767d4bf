import QtQuick 2.4
import "../Styles" as OurStyles

Text {
    // What a view shows may come from a server or another user; markup is for the views that ask for it.
    textFormat: Text.PlainText
    color: OurStyles.ControlStyles.theme.foregroundText
    font.family: OurStyles.ControlStyles.regularFont
    font.pixelSize: 18
    wrapMode: Text.WordWrap
    lineHeightMode: Text.FixedHeight
    lineHeight: 30
    renderType: Text.NativeRendering
}
