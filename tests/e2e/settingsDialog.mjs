// Reaching the settings dialog as a person does: the gear in the header, then a section.

/** Opens the settings dialog from the header's gear and returns it. */
export async function openSettings(page) {
  await page.getByRole('button', { name: 'Settings', exact: true }).click()
  const dialog = page.getByRole('dialog', { name: 'Settings' })
  await dialog.waitFor()
  return dialog
}

/** Shows one section of the open dialog. */
export async function showSection(dialog, name) {
  await dialog.getByRole('navigation', { name: 'Settings' }).getByRole('button', { name, exact: true }).click()
}
