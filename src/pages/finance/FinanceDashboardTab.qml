pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Finance

// The season's dashboard: the season field, four figures and the revenue by kind.
// Pulling it down refreshes the page.
Flickable {
    id: root

    // The page's state; an idle one until it is given.
    property FinancePageState finance: FinancePageState {}
    readonly property real columnWidth: Math.min(1100, width - 48)

    objectName: "financeDashboard"
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 40
    ScrollBar.vertical: ScrollBar {}
    onDragEnded: if (verticalOvershoot < -72 && !root.finance.loading) root.finance.refresh()

    ColumnLayout {
        id: column
        x: (root.width - width) / 2
        y: 16
        width: root.columnWidth
        spacing: 12

        FinanceSeasonBar {
            Layout.fillWidth: true
            seasonText: root.finance.seasonText
            hint: root.finance.seasonHint
            busy: root.finance.loading
            onEdited: (text) => root.finance.seasonText = text
            onRefreshRequested: root.finance.refresh()
        }

        LoadingState {
            Layout.alignment: Qt.AlignHCenter
            running: root.finance.loading
        }

        ErrorCard {
            objectName: "dashboardError"
            Layout.fillWidth: true
            visible: !root.finance.loading && root.finance.dashboardError !== ""
            text: root.finance.dashboardError
            retry: true
            onRetryRequested: root.finance.refresh()
        }

        Flow {
            id: cards
            readonly property real cardWidth: root.finance.cardWidth(width)
            Layout.fillWidth: true
            visible: !root.finance.loading && root.finance.hasDashboard
            spacing: 12
            Repeater {
                model: root.finance.metricCards
                delegate: MetricCard {
                    required property var modelData
                    width: cards.cardWidth
                    label: modelData.label
                    value: modelData.value
                    icon: modelData.icon
                    color: modelData.color
                }
            }
        }

        Label {
            visible: cards.visible
            Layout.topMargin: 8
            text: "Répartition des recettes"
            font.bold: true
            font.pixelSize: 18
        }
        Repeater {
            model: cards.visible ? root.finance.revenueTiles : []
            delegate: FinanceListCard {
                required property var modelData
                Layout.fillWidth: true
                icon: modelData.icon
                title: modelData.label
                amount: modelData.amount
            }
        }
    }
}
