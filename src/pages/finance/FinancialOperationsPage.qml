import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Finance

// The list's header and entries reach the page's state by id: with bound components
// this Qt fails to create a list view's header and delegates, so this file leaves
// its components unbound.
// qmllint disable unqualified

// The operations journal: three totals, the filters, then the entries that pass them,
// each with its delete button for the president.
Page {
    id: page

    property clubValue club
    property int role: 0

    title: "Opérations financières"
    header: AppBar {
        title: page.title
        showBack: page.StackView.index > 0
        IconButton {
            objectName: "refreshOperations"
            iconName: "refresh"
            toolTipText: "Actualiser"
            enabled: !journal.loading
            onClicked: journal.load()
        }
    }
    background: Rectangle { color: Theme.background }

    FinancialOperationsPageState {
        id: journal
        club: page.club
        role: page.role
    }
    Component.onCompleted: journal.load()

    component TotalCard: Pane {
        id: total

        property string label
        property string value
        property string icon

        Layout.fillWidth: true
        Layout.preferredWidth: 200
        padding: 16
        Material.background: Theme.surface
        Material.elevation: 1

        RowLayout {
            anchors.fill: parent
            spacing: 12
            Icon {
                name: total.icon
                color: Theme.primary
                size: 28
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: total.label
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    text: total.value
                    font.pixelSize: 20
                    font.bold: true
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    LoadingState {
        anchors.centerIn: parent
        running: journal.loading
    }

    Pane {
        objectName: "operationsError"
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 48)
        visible: !journal.loading && journal.errorMessage !== ""
        padding: 24
        Material.background: Theme.surface
        Material.elevation: 1
        ErrorState {
            anchors.fill: parent
            text: journal.errorMessage
            onRetryRequested: journal.load()
        }
    }

    ListView {
        id: list

        readonly property real columnWidth: Math.min(1100, width - 48)
        readonly property real columnX: (width - columnWidth) / 2

        objectName: "operationsList"
        anchors.fill: parent
        visible: !journal.loading && journal.errorMessage === ""
        clip: true
        model: journal.entries
        bottomMargin: 24
        cacheBuffer: 400
        // Pulled down past its top and let go, the journal is read again.
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (verticalOvershoot < -64) journal.load()
        ScrollBar.vertical: ScrollBar {}

        header: Item {
            width: list.width
            implicitHeight: headerColumn.implicitHeight + 24

            ColumnLayout {
                id: headerColumn
                x: list.columnX
                y: 24
                width: list.columnWidth
                spacing: 16

                GridLayout {
                    Layout.fillWidth: true
                    columns: journal.totalColumns(width)
                    columnSpacing: 12
                    rowSpacing: 12
                    TotalCard {
                        objectName: "shownTotal"
                        label: "Total affiché"
                        value: journal.shownTotal
                        icon: "filter_alt"
                    }
                    TotalCard {
                        objectName: "operationsCount"
                        label: "Opérations"
                        value: journal.operationsCount
                        icon: "receipt_long"
                    }
                    TotalCard {
                        objectName: "grandTotal"
                        label: "Total général"
                        value: journal.grandTotal
                        icon: "account_balance_wallet"
                    }
                }

                Pane {
                    Layout.fillWidth: true
                    padding: 16
                    Material.background: Theme.surface
                    Material.elevation: 1
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 12
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            FormField {
                                objectName: "operationsSearch"
                                Layout.fillWidth: true
                                label: "Rechercher"
                                icon: "search"
                                field.placeholderText: "Élève, matricule, référence ou type"
                                text: journal.searchText
                                onEdited: (typed) => journal.searchText = typed
                            }
                            FormField {
                                objectName: "operationsSeason"
                                Layout.preferredWidth: 180
                                Layout.maximumWidth: 180
                                label: "Saison"
                                icon: "date_range"
                                field.placeholderText: "2026-2027"
                                text: journal.seasonText
                                onEdited: (typed) => journal.seasonText = typed
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    text: "Type d’opération"
                                    font.pixelSize: 12
                                    color: Theme.onSurfaceVariant
                                }
                                ComboBox {
                                    objectName: "operationsType"
                                    Layout.fillWidth: true
                                    model: journal.typeChoices
                                    currentIndex: journal.typeIndex
                                    onActivated: (index) => journal.typeIndex = index
                                }
                            }
                            OutlinedButton {
                                objectName: "clearOperationFilters"
                                Layout.alignment: Qt.AlignBottom
                                text: "Réinitialiser"
                                onClicked: journal.clearFilters()
                            }
                        }
                    }
                }

                Pane {
                    objectName: "noOperation"
                    Layout.fillWidth: true
                    visible: journal.listedCount === 0
                    padding: 32
                    Material.background: Theme.surface
                    Material.elevation: 1
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 8
                        Icon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "search_off"
                            size: 48
                            color: Theme.onSurfaceVariant
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "Aucune opération correspondant aux filtres."
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                        }
                    }
                }

                // The top of the list's card.
                Rectangle {
                    Layout.fillWidth: true
                    Layout.bottomMargin: -16
                    visible: journal.listedCount > 0
                    implicitHeight: heading.implicitHeight + 33
                    radius: 12
                    color: Theme.surface
                    // Square lower corners: the entries continue the card.
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: parent.radius
                        color: Theme.surface
                    }
                    RowLayout {
                        id: heading
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 16
                        Label {
                            Layout.fillWidth: true
                            text: "Journal des opérations"
                            font.pixelSize: 18
                            font.bold: true
                        }
                        Label {
                            objectName: "operationsCountText"
                            text: journal.countText
                            color: Theme.onSurfaceVariant
                        }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: Theme.outlineVariant
                    }
                }
            }
        }

        delegate: Rectangle {
            id: entry

            required property int index
            required property string entryId
            required property string title
            required property string details
            required property string stamp
            required property string amount
            required property string icon

            objectName: "operationLine"
            x: list.columnX
            width: list.columnWidth
            implicitHeight: line.implicitHeight + 24
            color: Theme.surface
            // The last entry closes the list's card.
            radius: entry.index === list.count - 1 ? 12 : 0

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: parent.radius
                color: Theme.surface
            }

            RowLayout {
                id: line
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                spacing: 16

                Rectangle {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 20
                    color: Theme.primaryContainer
                    Icon {
                        anchors.centerIn: parent
                        name: entry.icon
                        size: 22
                        color: Theme.onPrimaryContainer
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: entry.title
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: entry.details
                        font.pixelSize: 13
                        color: Theme.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: entry.stamp
                        font.pixelSize: 13
                        color: Theme.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                }
                Label {
                    text: entry.amount
                    font.bold: true
                }
                IconButton {
                    objectName: "deleteOperation"
                    visible: journal.canDelete
                    iconName: "delete"
                    iconColor: Theme.error
                    toolTipText: "Supprimer"
                    onClicked: deleteDialog.ask(entry.entryId)
                }
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 72
                height: 1
                color: Theme.outlineVariant
                visible: entry.index < list.count - 1
            }
        }

    }

    Dialog {
        id: deleteDialog

        property string entryId

        function ask(id) {
            entryId = id
            message.text = journal.deletionText(id)
            open()
        }

        objectName: "deleteOperationDialog"
        anchors.centerIn: Overlay.overlay
        width: Math.min(460, page.width - 48)
        modal: true
        title: "Supprimer l’opération ?"
        onAccepted: journal.deleteTransaction(entryId)
        Label {
            id: message
            width: parent.width
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                text: "Annuler"
                flat: true
                onClicked: deleteDialog.reject()
            }
            Button {
                objectName: "confirmDeleteOperation"
                text: "Supprimer"
                flat: true
                onClicked: deleteDialog.accept()
            }
        }
    }
}
