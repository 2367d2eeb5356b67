pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmaron.Components
import Velmaron.Finance

// The monthly dues: the filters, the month's figures and who of the active members
// paid it. The whole body scrolls; pulling it down reloads.
Page {
    id: page

    property clubValue club

    title: "Cotisations"
    // In the shell its title bar names the page; pushed over the window it has its own.
    header: AppBar {
        visible: page.StackView.index > 0
        title: page.title
        showBack: true
    }
    background: Rectangle { color: Theme.background }

    CotisationsPageState {
        id: dues
        club: page.club
    }
    Component.onCompleted: dues.load()

    ListView {
        id: list

        readonly property real columnWidth: Math.min(1100, width - 48)
        readonly property real columnX: (width - columnWidth) / 2

        objectName: "cotisationsList"
        anchors.fill: parent
        topMargin: 16
        bottomMargin: 24
        spacing: 8
        clip: true
        ScrollBar.vertical: ScrollBar {}
        model: dues.lines
        // Pulled down past its top and let go: a reload.
        onDragEnded: if (verticalOvershoot < -72 && !dues.loading) dues.load()

        // The filters and figures are the list's first line, so that they scroll with it.
        delegate: Item {
            id: row
            required property int index
            required property string title
            required property string subtitle
            required property string amount
            required property bool paid
            width: list.width
            implicitHeight: row.index === 0 ? top.implicitHeight + 8 : line.implicitHeight

            Loader {
                id: top
                x: list.columnX
                width: list.columnWidth
                active: row.index === 0
                Component.onCompleted: if (active) setSource("CotisationsTop.qml", { dues: dues })
            }
            FinanceListCard {
                id: line
                visible: row.index > 0
                x: list.columnX
                width: list.columnWidth
                icon: row.paid ? "check" : "person_outline"
                iconColor: row.paid ? Theme.green800 : Theme.red800
                title: row.title
                subtitle: row.subtitle
                amount: row.amount
                amountColor: row.paid ? Theme.green800 : Theme.red800
            }
        }
    }
}
