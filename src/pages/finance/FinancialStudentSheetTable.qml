pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmaron.Components

// A table of texts under a bold header row. Columns share the width by their
// weights; below `minimumWidth` the table keeps that width and scrolls sideways.
Flickable {
    id: root

    property var headers: []
    // { cells, statusColor } per row; the last cell is bold in its colour when
    // `statusColumn` is set.
    property var rows: []
    property list<real> weights
    property real minimumWidth: 600
    property bool statusColumn: false

    readonly property real tableWidth: Math.max(width, minimumWidth)
    readonly property real weightSum: {
        let sum = 0
        for (let i = 0; i < weights.length; ++i) sum += weights[i]
        return sum
    }

    function columnWidth(index: int): real {
        return weightSum > 0 ? tableWidth * weights[index] / weightSum : 0
    }

    implicitHeight: table.implicitHeight + (horizontalBar.visible ? horizontalBar.height : 0)
    contentWidth: tableWidth
    contentHeight: table.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.horizontal: ScrollBar {
        id: horizontalBar
        policy: root.tableWidth > root.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        visible: root.tableWidth > root.width
    }

    Column {
        id: table
        width: root.tableWidth

        Rectangle {
            width: parent.width
            height: headerRow.implicitHeight
            color: Theme.surfaceContainer
            Row {
                id: headerRow
                Repeater {
                    model: root.headers
                    Label {
                        required property string modelData
                        required property int index
                        width: root.columnWidth(index)
                        padding: 10
                        text: modelData
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        Repeater {
            model: root.rows
            Rectangle {
                id: line
                required property var modelData
                required property int index
                width: table.width
                height: cellRow.implicitHeight
                color: index % 2 === 1 ? Theme.surfaceContainerLow : "transparent"
                Rectangle {
                    anchors.top: parent.top
                    width: parent.width
                    height: 1
                    color: Theme.outlineVariant
                }
                Row {
                    id: cellRow
                    Repeater {
                        model: line.modelData.cells
                        Label {
                            required property string modelData
                            required property int index
                            readonly property bool isStatus: root.statusColumn && index === root.headers.length - 1
                            width: root.columnWidth(index)
                            padding: 10
                            text: modelData
                            wrapMode: Text.Wrap
                            font.bold: isStatus
                            color: isStatus ? line.modelData.statusColor : Theme.onSurface
                        }
                    }
                }
            }
        }
    }
}
