import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// The receipt's actions once a payment is recorded; only its buttons close it.
Dialog {
    id: root

    property string text

    signal later()
    signal print()
    signal savePdf()

    objectName: "receiptDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 48 : 560)
    modal: true
    closePolicy: Popup.NoAutoClose
    title: "Reçu de paiement"

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        Label {
            Layout.fillWidth: true
            text: root.text
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "receiptLater"
            flat: true
            text: "Plus tard"
            onClicked: { root.close(); root.later() }
        }
        Button {
            objectName: "receiptPrint"
            flat: true
            text: "Imprimer"
            leftPadding: 40
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "print"
                size: 20
                color: Theme.primary
            }
            onClicked: { root.close(); root.print() }
        }
        Button {
            objectName: "receiptSavePdf"
            highlighted: true
            Material.accent: Theme.primary
            text: "Enregistrer en PDF"
            leftPadding: 40
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "picture_as_pdf"
                size: 20
                color: Theme.onPrimary
            }
            onClicked: { root.close(); root.savePdf() }
        }
    }
}
