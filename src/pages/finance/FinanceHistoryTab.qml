pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron

// The season's payments, newest first, then the members: a tap on one shows what
// that member still owes.
ListView {
    id: list

    required property FinancePageState finance
    readonly property real columnWidth: Math.min(1100, width - 48)
    readonly property real columnX: (width - columnWidth) / 2

    objectName: "financeHistory"
    clip: true
    topMargin: 16
    bottomMargin: 24
    spacing: 8
    cacheBuffer: 400
    ScrollBar.vertical: ScrollBar {}
    model: finance.historyLines

    delegate: Item {
        id: line
        required property var modelData
        readonly property bool heading: modelData.kind === "heading"
        width: list.width
        implicitHeight: heading ? title.implicitHeight + 12 : card.implicitHeight

        Label {
            id: title
            visible: line.heading
            x: list.columnX
            y: 12
            text: line.modelData.title
            font.bold: true
            font.pixelSize: 18
        }
        FinanceListCard {
            id: card
            objectName: line.modelData.kind === "member" ? "memberDebts" : ""
            visible: !line.heading
            x: list.columnX
            width: list.columnWidth
            icon: line.modelData.kind === "entry" ? "receipt"
                : line.modelData.kind === "member" ? "person"
                : line.modelData.kind === "error" ? "error_outline" : "receipt_long"
            iconColor: line.modelData.kind === "error" ? Theme.error : Theme.primary
            title: line.modelData.title
            subtitle: line.modelData.subtitle ?? ""
            amount: line.modelData.amount ?? ""
            chevron: line.modelData.kind === "member"
            tappable: line.modelData.kind === "member"
            onTapped: list.finance.showStudentDebts(line.modelData.id)
        }
    }
}
