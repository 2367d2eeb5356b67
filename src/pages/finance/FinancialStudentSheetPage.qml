pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Finance

// A member's financial sheet for one season: the choice of season and member, then
// the identity, the totals, the payment situation, the training months and the
// season's payments; printed or saved as a PDF.
Page {
    id: page

    property clubValue club

    title: "Suivi financier des élèves"
    header: AppBar {
        title: page.title
        showBack: page.StackView.index > 0
        IconButton {
            objectName: "sheetRefresh"
            iconName: "refresh"
            toolTipText: "Actualiser"
            enabled: !sheet.loading
            onClicked: sheet.load()
        }
    }
    background: Rectangle { color: Theme.background }

    FinancialStudentSheetPageState {
        id: sheet
        club: page.club
    }
    Component.onCompleted: sheet.load()

    LoadingState {
        objectName: "sheetLoading"
        anchors.centerIn: parent
        running: sheet.loading
    }

    ColumnLayout {
        id: content

        readonly property real columnWidth: Math.min(1200, width - 48)

        anchors.fill: parent
        anchors.topMargin: 16
        visible: !sheet.loading
        spacing: 16

        // Season, member and the two document actions.
        Pane {
            Layout.preferredWidth: content.columnWidth
            Layout.alignment: Qt.AlignHCenter
            padding: 16
            Material.background: Theme.surface
            Material.elevation: 1

            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 16

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 0
                    Label { text: "Saison"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                    ComboBox {
                        objectName: "seasonBox"
                        Layout.fillWidth: true
                        model: sheet.seasons
                        currentIndex: sheet.selectedSeasonIndex
                        onActivated: (index) => sheet.selectSeason(textAt(index))
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    spacing: 0
                    Label { text: "Élève"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                    ComboBox {
                        id: studentBox
                        objectName: "studentBox"
                        Layout.fillWidth: true
                        model: sheet.studentOptions
                        textRole: "text"
                        valueRole: "studentId"
                        currentIndex: sheet.selectedStudentIndex
                        onActivated: sheet.selectStudent(currentValue)
                        contentItem: Label {
                            leftPadding: 12
                            rightPadding: studentBox.indicator.width
                            text: studentBox.displayText
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                        delegate: ItemDelegate {
                            id: option
                            required text
                            required property int index
                            width: ListView.view ? ListView.view.width : implicitWidth
                            highlighted: studentBox.highlightedIndex === index
                            contentItem: Label {
                                text: option.text
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }
                TonalButton {
                    objectName: "printSheetButton"
                    Layout.alignment: Qt.AlignBottom
                    text: "Imprimer"
                    enabled: sheet.canExport
                    onClicked: sheet.printSheet()
                }
                BusyButton {
                    objectName: "savePdfButton"
                    Layout.alignment: Qt.AlignBottom
                    text: "PDF"
                    busy: sheet.exporting
                    enabled: sheet.canExport
                    onClicked: sheet.savePdf()
                }
            }
        }

        Label {
            objectName: "sheetEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !sheet.hasStudent
            text: "Sélectionnez un élève pour afficher sa fiche financière."
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
        }

        Flickable {
            id: scroller
            objectName: "sheetScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sheet.hasStudent
            contentHeight: sheetColumn.implicitHeight + 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: sheetColumn
                x: (scroller.width - width) / 2
                width: content.columnWidth
                spacing: 16

                // Identity, side by side and wrapping.
                Pane {
                    Layout.fillWidth: true
                    padding: 16
                    Material.background: Theme.surface
                    Material.elevation: 1
                    Flow {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 24
                        Repeater {
                            model: sheet.identityLines
                            Label {
                                required property string modelData
                                required property int index
                                text: modelData
                                font.bold: index === 0
                            }
                        }
                    }
                }

                // The four totals.
                Flow {
                    id: cards
                    Layout.fillWidth: true
                    spacing: 16
                    Repeater {
                        model: sheet.summaryCards
                        Pane {
                            id: summary
                            required property var modelData
                            width: sheet.summaryCardWidth(cards.width)
                            padding: 16
                            Material.background: Theme.surface
                            Material.elevation: 1
                            Column {
                                width: parent.width
                                spacing: 6
                                Label {
                                    width: parent.width
                                    text: summary.modelData.title
                                    color: Theme.onSurfaceVariant
                                    elide: Text.ElideRight
                                }
                                Label {
                                    width: parent.width
                                    text: summary.modelData.value
                                    font.pixelSize: 22
                                    font.bold: true
                                    color: Theme.primary
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }

                FinancialStudentSheetCard {
                    title: "Situation des paiements"
                    FinancialStudentSheetTable {
                        objectName: "situationTable"
                        Layout.fillWidth: true
                        headers: sheet.situationHeaders
                        rows: sheet.situationRows
                        weights: [1.8, 1, 1, 1, 1.3]
                        minimumWidth: 560
                        statusColumn: true
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "Pour les paiements ponctuels dont le montant dû ne peut pas être déduit de façon fiable des données enregistrées, la fiche affiche le montant payé et indique « À vérifier » plutôt que d’inventer un impayé."
                        font.pixelSize: 12
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }

                FinancialStudentSheetCard {
                    title: "Suivi mensuel des entraînements"
                    FinancialStudentSheetTable {
                        objectName: "monthTable"
                        Layout.fillWidth: true
                        headers: sheet.monthHeaders
                        rows: sheet.monthRows
                        weights: [1.4, 1, 1, 1, 1.6, 1.4]
                        minimumWidth: 640
                        statusColumn: true
                    }
                }

                FinancialStudentSheetCard {
                    title: "Historique de tous les paiements"
                    FinancialStudentSheetTable {
                        objectName: "historyTable"
                        Layout.fillWidth: true
                        visible: sheet.historyRows.length > 0
                        headers: sheet.historyHeaders
                        rows: sheet.historyRows
                        weights: [1.1, 0.8, 1.5, 1.4, 1.1, 2]
                        minimumWidth: 680
                    }
                    EmptyState {
                        Layout.fillWidth: true
                        visible: sheet.historyRows.length === 0
                        text: "Aucun paiement enregistré pour cette saison."
                    }
                }
            }
        }
    }
}
