pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// One member's unpaid amounts, from the bottom of the window.
Drawer {
    id: root

    // title, message (none, or a failure), failed, rows of label, period and amount
    property var sheet: ({ title: "", message: "", failed: false, rows: [] })
    readonly property var rows: sheet.rows

    objectName: "debtsSheet"
    parent: Overlay.overlay
    edge: Qt.BottomEdge
    // Dimmed but not modal: a modal drawer's overlay keeps the wheel from its list.
    modal: false
    dim: true
    width: parent ? parent.width : 0
    height: parent ? Math.min(content.implicitHeight + 48, parent.height * 0.8) : 0
    Material.background: Theme.surface
    // Each tap opens its own sheet; a closed one is done with.
    onClosed: destroy()

    Flickable {
        objectName: "debtsSheetList"
        anchors.fill: parent
        anchors.margins: 24
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: Math.min(720, parent.width)
            x: (parent.width - width) / 2
            spacing: 8

            Label {
                visible: root.rows.length > 0
                text: root.sheet.title
                font.bold: true
                font.pixelSize: 18
            }
            Label {
                Layout.fillWidth: true
                visible: root.sheet.message !== ""
                text: root.sheet.message
                color: root.sheet.failed ? Theme.error : Theme.onSurface
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Repeater {
                model: root.rows
                delegate: FinanceListCard {
                    required property var modelData
                    Layout.fillWidth: true
                    icon: "pending_actions"
                    iconColor: Theme.red800
                    title: modelData.label
                    subtitle: modelData.period
                    amount: modelData.amount
                }
            }
        }
    }
}
