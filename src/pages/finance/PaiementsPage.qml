pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Finance

// The payment page: the header, the payment form beside (or above) the fee grid, then
// the season's history. Shown from the rail and as the finance page's payment tab.
Page {
    id: page

    property clubValue club

    title: "Paiements"
    header: AppBar {
        title: page.title
        showBack: page.StackView.index > 0
        IconButton {
            objectName: "paiementsRefresh"
            iconName: "refresh"
            toolTipText: "Actualiser"
            enabled: !payments.loading
            onClicked: payments.load()
        }
    }
    background: Rectangle { color: Theme.paleBackground }

    PaiementsPageState {
        id: payments
        club: page.club
    }
    Component.onCompleted: payments.load()

    Connections {
        target: payments
        function onReceiptActionsRequested() { receiptDialog.open() }
    }

    PaiementsReceiptDialog {
        id: receiptDialog
        text: payments.receiptText
        onLater: payments.receiptLater()
        onPrint: payments.printReceipt()
        onSavePdf: payments.saveReceiptPdf()
    }

    LoadingState {
        anchors.centerIn: parent
        running: payments.loading
    }

    // A load that failed: its reason in place of the page, and another try.
    ErrorCard {
        objectName: "paiementsLoadError"
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 48)
        visible: !payments.loading && payments.loadError !== ""
        text: payments.loadError
        retry: true
        onRetryRequested: payments.load()
    }

    // One scrolling list: the top sections are its header and the history's entries its
    // rows, so that a long season's history is laid out as it scrolls into view.
    Flickable {
        id: scroller

        readonly property real sideMargin: 24
        readonly property real columnWidth: width - 2 * sideMargin

        objectName: "paiementsScroller"
        anchors.fill: parent
        visible: payments.showContent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        contentWidth: width
        contentHeight: top.implicitHeight + rows.fullHeight + foot.implicitHeight + 24

        ColumnLayout {
            id: top
            x: scroller.sideMargin
            width: scroller.columnWidth
            spacing: 0

            Item { Layout.preferredHeight: 24 }

            // Header card.
            ColumnCard {
                padding: 20
                spacing: 16
                background: Rectangle { radius: 16; color: Theme.surface }
                Layout.fillWidth: true
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    Rectangle {
                        implicitWidth: 52
                        implicitHeight: 52
                        radius: 26
                        color: Theme.primaryContainer
                        Icon {
                            anchors.centerIn: parent
                            name: "payments"
                            size: 28
                            color: Theme.onPrimaryContainer
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: "Gestion des paiements"
                            font.pixelSize: 20
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "paiementsSubtitle"
                            Layout.fillWidth: true
                            text: payments.headerSubtitle
                            color: Theme.onSurfaceVariant
                            elide: Text.ElideRight
                        }
                    }
                    Rectangle {
                        implicitWidth: chip.implicitWidth + 24
                        implicitHeight: 32
                        radius: 8
                        color: Theme.secondaryContainer
                        RowLayout {
                            id: chip
                            anchors.centerIn: parent
                            spacing: 6
                            Icon { name: "cloud_done"; size: 18; color: Theme.onSecondaryContainer }
                            Label { text: "Même historique financier"; color: Theme.onSecondaryContainer }
                        }
                    }
                }
            }

            Item { Layout.preferredHeight: 24 }

            GridLayout {
                id: columns
                Layout.fillWidth: true
                columns: payments.sideBySide(width) ? 2 : 1
                columnSpacing: 24
                rowSpacing: 24

                // Payment form.
                ColumnCard {
                    padding: 20
                    spacing: 16
                    background: Rectangle { radius: 16; color: Theme.surface }
                    objectName: "paymentForm"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop

                    Label { text: "Enregistrer un paiement"; font.pixelSize: 18; font.bold: true }

                    PaiementsDropdown {
                        objectName: "studentBox"
                        Layout.fillWidth: true
                        label: "Pratiquant"
                        icon: "person"
                        model: payments.studentItems
                        currentIndex: payments.studentIndex
                        onActivated: (index) => payments.selectStudent(index)
                    }
                    PaiementsDropdown {
                        objectName: "paymentTypeBox"
                        Layout.fillWidth: true
                        label: "Type de paiement"
                        icon: "category"
                        model: payments.paymentTypeLabels
                        currentIndex: payments.paymentTypeIndex
                        onActivated: (index) => payments.selectPaymentType(index)
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        visible: payments.studentInfo.length > 0
                        implicitHeight: info.implicitHeight + 24
                        radius: 12
                        color: Theme.surfaceContainer
                        Flow {
                            id: info
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.margins: 12
                            spacing: 16
                            Repeater {
                                model: payments.studentInfo
                                delegate: Row {
                                    id: fact
                                    required property var modelData
                                    Label { text: fact.modelData.label; font.bold: true }
                                    Label { text: fact.modelData.value }
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: payments.showSize
                        spacing: 4
                        FormField {
                            objectName: "sizeField"
                            Layout.fillWidth: true
                            label: "Taille"
                            icon: "straighten"
                            text: payments.sizeText
                            field.placeholderText: "Ex. 145"
                            onEdited: (text) => payments.sizeText = text
                            Label { text: "cm"; color: Theme.onSurfaceVariant; rightPadding: 8 }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "Moins de 150 cm : 12 000 FCFA • 150 cm et plus : 15 000 FCFA"
                            color: Theme.onSurfaceVariant
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        visible: payments.showPeriod
                        spacing: 16
                        PaiementsDropdown {
                            objectName: "monthBox"
                            Layout.fillWidth: true
                            label: "Mois"
                            icon: "calendar_month"
                            model: payments.monthNames
                            currentIndex: payments.monthIndex
                            onActivated: (index) => payments.selectMonth(index)
                        }
                        PaiementsDropdown {
                            objectName: "yearBox"
                            Layout.fillWidth: true
                            label: "Année"
                            icon: "event"
                            model: payments.yearItems
                            currentIndex: payments.yearIndex
                            onActivated: (index) => payments.selectYear(index)
                        }
                    }

                    PaiementsDropdown {
                        objectName: "gradeBox"
                        Layout.fillWidth: true
                        visible: payments.showGrade
                        label: "Grade concerné"
                        icon: "badge"
                        model: payments.gradeItems
                        currentIndex: payments.gradeIndex
                        onActivated: (index) => payments.selectGrade(index)
                    }
                    PaiementsDropdown {
                        objectName: "beltBox"
                        Layout.fillWidth: true
                        visible: payments.showBelt
                        label: "Ceinture concernée"
                        icon: "circle"
                        model: payments.beltItems
                        currentIndex: payments.beltIndex
                        onActivated: (index) => payments.selectBelt(index)
                    }

                    FormField {
                        objectName: "amountField"
                        Layout.fillWidth: true
                        label: "Montant"
                        icon: "payments"
                        text: payments.amountText
                        field.readOnly: payments.amountReadOnly
                        inputMethodHints: Qt.ImhDigitsOnly
                        onEdited: (text) => payments.amountText = text
                        Label { text: "FCFA"; color: Theme.onSurfaceVariant; rightPadding: 8 }
                    }

                    Button {
                        id: saveButton
                        objectName: "savePaymentButton"
                        Layout.fillWidth: true
                        highlighted: true
                        enabled: !payments.saving
                        Material.accent: Theme.primary
                        topInset: 0
                        bottomInset: 0
                        implicitHeight: 48
                        text: payments.saveLabel
                        onClicked: payments.savePayment()
                        Keys.onReturnPressed: payments.savePayment()
                        Keys.onEnterPressed: payments.savePayment()
                        FocusRing { control: saveButton }
                        // A plain fill: the style's shadow layer is not drawn again after
                        // the button has been disabled once while saving.
                        background: Rectangle {
                            radius: 4
                            color: saveButton.enabled ? (saveButton.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary)
                                                      : Theme.surfaceVariant
                        }
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            BusyIndicator {
                                visible: payments.saving
                                running: payments.saving
                                Layout.preferredWidth: 20
                                Layout.preferredHeight: 20
                                padding: 0
                            }
                            Icon {
                                visible: !payments.saving
                                name: "save"
                                size: 20
                                color: Theme.onPrimary
                            }
                            Label {
                                text: saveButton.text
                                font.bold: true
                                color: saveButton.enabled ? Theme.onPrimary : Theme.onSurfaceVariant
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }
                }

                // Fee grid.
                ColumnCard {
                    padding: 20
                    background: Rectangle { radius: 16; color: Theme.surface }
                    objectName: "feeGrid"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 12

                    Label { text: "Grille tarifaire"; font.pixelSize: 18; font.bold: true }
                    PaiementsFeeRow {
                        Layout.fillWidth: true
                        label: payments.registrationLabel
                        amount: payments.registrationAmount
                    }
                    MenuSeparator { Layout.fillWidth: true; padding: 0 }
                    Repeater {
                        model: payments.fixedRows
                        delegate: PaiementsFeeRow {
                            required property var modelData
                            Layout.fillWidth: true
                            label: modelData.label
                            amount: modelData.amount
                        }
                    }
                    MenuSeparator { Layout.fillWidth: true; padding: 0 }
                    Label {
                        Layout.fillWidth: true
                        text: payments.selectedLabel
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        objectName: "feeTotal"
                        text: payments.totalText
                        font.pixelSize: 28
                        font.bold: true
                        color: Theme.primary
                    }
                }
            }

            Item { Layout.preferredHeight: 24 }

            // The history card's title; its entries follow as the list's rows.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: historyTitle.implicitHeight + 36
                radius: 16
                color: Theme.surface
                // Square lower corners: the rows continue the card.
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 16
                    color: Theme.surface
                }
                RowLayout {
                    id: historyTitle
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 20
                    Label {
                        Layout.fillWidth: true
                        text: "Historique des paiements"
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Label {
                        objectName: "historyCount"
                        text: payments.historyCountText
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }

        // The history's rows, laid out at full height in the page's scrolling. The list
        // itself covers only the part on screen and follows the scrolling, so that a long
        // season builds only the rows in view.
        ListView {
            id: rows

            readonly property real rowHeight: 64
            readonly property real fullHeight: count * rowHeight
            readonly property real firstShown: Math.max(0, scroller.contentY - top.implicitHeight)

            objectName: "historyRows"
            x: scroller.sideMargin
            y: top.implicitHeight + firstShown
            width: scroller.columnWidth
            height: Math.max(0, Math.min(scroller.height, fullHeight - firstShown))
            interactive: false
            contentY: firstShown
            model: payments.history

            delegate: PaiementsHistoryRow {
                required property int index
                required icon
                required title
                required subtitle
                required amount
                width: rows.width
                height: rows.rowHeight
                last: index === rows.count - 1
            }
        }

        // The card's foot: the empty-history text, or the rounded end under the rows.
        Rectangle {
            id: foot
            x: scroller.sideMargin
            y: top.implicitHeight + rows.fullHeight
            width: scroller.columnWidth
            implicitHeight: rows.count === 0 ? emptyText.implicitHeight + 40 : 24
            radius: 12
            color: Theme.surface
            // Square upper corners: the card goes on from the rows above.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 12
                color: Theme.surface
            }
            EmptyState {
                id: emptyText
                visible: rows.count === 0
                anchors.centerIn: parent
                text: "Aucun paiement enregistré pour cette saison."
            }
        }
    }
}
