pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmaron.Components
import Velmaron.Finance

// The season's payments, newest first, then the members: a tap on one shows what
// that member still owes.
ListView {
    id: list

    // The page's state; an idle one until it is given.
    property FinancePageState finance: FinancePageState {}
    readonly property real columnWidth: Math.min(1100, width - 48)
    readonly property real columnX: (width - columnWidth) / 2

    objectName: "financeHistory"
    clip: true
    topMargin: 16
    bottomMargin: 24
    spacing: 8
    cacheBuffer: 400
    ScrollBar.vertical: ScrollBar {}
    model: finance.historyModel

    delegate: Item {
        id: line
        required property string kind
        required property string title
        required property string subtitle
        required property string amount
        required property string studentId
        readonly property bool heading: kind === "heading"
        readonly property bool failed: kind === "error"
        width: list.width
        implicitHeight: heading ? headingLabel.implicitHeight + 12
                      : failed ? failure.implicitHeight : card.implicitHeight

        Label {
            id: headingLabel
            visible: line.heading
            x: list.columnX
            y: 12
            text: line.title
            font.bold: true
            font.pixelSize: 18
        }
        // A read that failed, in place of its list, with another try.
        ErrorCard {
            id: failure
            visible: line.failed
            x: list.columnX
            width: list.columnWidth
            text: line.failed ? line.title : ""
            retry: true
            onRetryRequested: list.finance.refresh()
        }
        FinanceListCard {
            id: card
            objectName: line.kind === "member" ? "memberDebts" : ""
            visible: !line.heading && !line.failed
            x: list.columnX
            width: list.columnWidth
            icon: line.kind === "entry" ? "receipt"
                : line.kind === "member" ? "person" : "receipt_long"
            iconColor: Theme.primary
            title: line.title
            subtitle: line.subtitle
            amount: line.amount
            chevron: line.kind === "member"
            tappable: line.kind === "member"
            onTapped: list.finance.showStudentDebts(line.studentId)
        }
    }
}
