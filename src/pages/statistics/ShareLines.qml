pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Statistics

// The lines of a card of shares, each with its figure and its bar, or the card's
// sentence when there is none.
ColumnLayout {
    id: lines

    property var rows: []
    property string emptyText
    property color barColor: Theme.primary

    spacing: 14

    Label {
        Layout.fillWidth: true
        visible: lines.rows.length === 0
        text: lines.emptyText
        color: Theme.onSurfaceVariant
        wrapMode: Text.Wrap
    }
    Repeater {
        model: lines.rows
        delegate: ColumnLayout {
            id: line
            required property var modelData
            Layout.fillWidth: true
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Icon {
                    visible: line.modelData.icon !== ""
                    name: line.modelData.icon
                    size: 20
                    color: lines.barColor
                }
                Label {
                    Layout.fillWidth: true
                    text: line.modelData.label
                    elide: Text.ElideRight
                }
                Label {
                    text: line.modelData.value
                    font.bold: true
                }
            }
            ShareBar {
                Layout.fillWidth: true
                visible: line.modelData.bar
                fraction: line.modelData.fraction
                fill: lines.barColor
            }
        }
    }
}
