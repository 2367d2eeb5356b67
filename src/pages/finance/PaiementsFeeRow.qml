import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One row of the fee grid: the label, and its amount at the right in semi-bold.
RowLayout {
    id: root

    property string label
    property string amount

    spacing: 12

    Label {
        Layout.fillWidth: true
        text: root.label
        wrapMode: Text.Wrap
    }
    Label {
        text: root.amount
        font.weight: Font.DemiBold
    }
}
