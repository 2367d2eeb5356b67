pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Finance

// The finances of one season on four tabs: the dashboard, the payment page, the fee
// settings and the history with each member's unpaid amounts.
Page {
    id: page

    property clubValue club
    property int initialTab: 0

    title: "Finances"
    header: ColumnLayout {
        spacing: 0
        // In the shell its title bar names the page; pushed over the window it has its own.
        AppBar {
            Layout.fillWidth: true
            visible: page.StackView.index > 0
            title: page.title
            showBack: true
        }
        TabBar {
            id: tabs
            objectName: "financeTabs"
            Layout.fillWidth: true
            currentIndex: page.initialTab
            Repeater {
                model: [
                    { label: "Tableau de bord", icon: "dashboard" },
                    { label: "Paiement", icon: "add_card" },
                    { label: "Tarifs", icon: "settings" },
                    { label: "Historique", icon: "history" }
                ]
                delegate: TabButton {
                    id: tab
                    required property var modelData
                    text: modelData.label
                    width: Math.max(140, implicitWidth)
                    contentItem: Row {
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: tab.modelData.icon
                            size: 20
                            color: tab.checked ? Theme.primary : Theme.onSurfaceVariant
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: tab.text
                            font.bold: tab.checked
                            color: tab.checked ? Theme.primary : Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
    background: Rectangle { color: Theme.background }

    FinancePageState {
        id: pageState
        club: page.club
    }
    Component.onCompleted: pageState.refresh()

    Connections {
        target: pageState
        function onDebtsLoaded(sheet) {
            const drawer = sheetComponent.createObject(page, { sheet: sheet }) as FinanceDebtsSheet
            drawer.open()
        }
    }
    Component {
        id: sheetComponent
        FinanceDebtsSheet {}
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.currentIndex

        FinanceDashboardTab { finance: pageState }
        // Built anew each time it shows, as the payment page loads when it is made;
        // the placeholder stands in while the program has no payment page.
        Loader {
            id: payment
            readonly property bool shown: StackLayout.isCurrentItem
            objectName: "paymentTab"
            function follow() {
                if (shown)
                    setSource(pageState.paymentPage.url, pageState.paymentPage.properties)
                else
                    source = ""
            }
            onShownChanged: follow()
            Component.onCompleted: follow()
        }
        Loader {
            readonly property bool shown: StackLayout.isCurrentItem
            objectName: "tariffsTab"
            function follow() {
                if (shown)
                    setSource("FinanceTariffsTab.qml", { club: page.club, finance: pageState })
                else
                    source = ""
            }
            onShownChanged: follow()
            Component.onCompleted: follow()
        }
        FinanceHistoryTab { finance: pageState }
    }
}
