pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Finance
import Velmaron.Statistics

// A season's money figures: the season field, the three totals, and the five kinds of
// revenue each drawn as its share of the total collected.
Page {
    id: page

    property clubValue club

    title: "Statistiques financières"
    header: AppBar {
        title: page.title
        showBack: page.StackView.index > 0
        IconButton {
            objectName: "refreshFinancialStatistics"
            iconName: "refresh"
            toolTipText: "Actualiser"
            enabled: !figures.loading
            onClicked: figures.load()
        }
    }
    background: Rectangle { color: Theme.background }

    FinancialStatisticsPageState {
        id: figures
        club: page.club
    }
    Component.onCompleted: figures.load()

    Flickable {
        id: scroller

        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        // Pulled down past its top and let go, the season is loaded again.
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (verticalOvershoot < -64) figures.load()
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: (scroller.width - width) / 2
            y: 24
            width: Math.min(1100, scroller.width - 48)
            spacing: 16

            Card {
                padding: 20
                RowLayout {
                    anchors.fill: parent
                    spacing: 16
                    FormField {
                        objectName: "financialSeason"
                        Layout.fillWidth: true
                        label: "Saison"
                        icon: "date_range"
                        field.placeholderText: "2026-2027"
                        text: figures.seasonText
                        onEdited: (typed) => figures.seasonText = typed
                        onAccepted: figures.load()
                    }
                    BusyButton {
                        objectName: "showSeason"
                        Layout.alignment: Qt.AlignBottom
                        text: "Afficher"
                        busy: figures.loading
                        onClicked: figures.load()
                    }
                }
            }

            LoadingState {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 48
                running: figures.loading
            }

            Card {
                padding: 20
                objectName: "financialStatisticsError"
                visible: !figures.loading && figures.errorMessage !== ""
                ErrorState {
                    anchors.fill: parent
                    text: figures.errorMessage
                    onRetryRequested: figures.load()
                }
            }

            EmptyState {
                Layout.fillWidth: true
                Layout.topMargin: 32
                visible: !figures.loading && figures.errorMessage === "" && !figures.hasDashboard
                text: "Aucune donnée financière à afficher."
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: !figures.loading && figures.errorMessage === "" && figures.hasDashboard
                spacing: 16

                GridLayout {
                    Layout.fillWidth: true
                    columns: figures.totalColumns(width)
                    columnSpacing: 12
                    rowSpacing: 12
                    MetricCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 200
                        badgeSize: 40
                        badgeRadius: 12
                        valueSize: 20
                        wrap: true
                        objectName: "totalCollected"
                        label: "Total encaissé"
                        value: figures.totalCollected
                        icon: "savings"
                        color: Theme.green800
                    }
                    MetricCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 200
                        badgeSize: 40
                        badgeRadius: 12
                        valueSize: 20
                        wrap: true
                        objectName: "outstandingTotal"
                        label: "Total des impayés"
                        value: figures.outstandingTotal
                        icon: "pending_actions"
                        color: Theme.red800
                    }
                    MetricCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 200
                        badgeSize: 40
                        badgeRadius: 12
                        valueSize: 20
                        wrap: true
                        objectName: "transactionCount"
                        label: "Nombre de paiements"
                        value: figures.transactionCount
                        icon: "receipt_long"
                        color: Theme.blue800
                    }
                }

                Card {
                    padding: 20
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 16
                        Label {
                            text: "Répartition des recettes"
                            font.pixelSize: 18
                            font.bold: true
                        }
                        Repeater {
                            model: figures.revenueRows
                            delegate: ColumnLayout {
                                id: revenueRow
                                required property var modelData
                                objectName: "revenueRow"
                                Layout.fillWidth: true
                                spacing: 8
                                RowLayout {
                                    Layout.fillWidth: true
                                    Label {
                                        Layout.fillWidth: true
                                        text: revenueRow.modelData.label
                                        font.weight: Font.DemiBold
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        text: revenueRow.modelData.amount
                                        font.bold: true
                                    }
                                }
                                ShareBar {
                                    Layout.fillWidth: true
                                    fraction: revenueRow.modelData.fraction
                                }
                            }
                        }
                    }
                }

                Card {
                    padding: 20
                    RowLayout {
                        anchors.fill: parent
                        spacing: 12
                        Icon {
                            name: "info"
                            color: Theme.primary
                        }
                        Label {
                            objectName: "analysedSeason"
                            Layout.fillWidth: true
                            text: figures.seasonLine
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
