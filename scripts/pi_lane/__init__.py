"""The card image boot test (scripts/pi-lane): QEMU and the host reference."""
