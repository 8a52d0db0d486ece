import { describe, expect, it } from 'vitest'
import { chooseButtonLabel, imageExtension, removeBackgroundTooltip, switchName } from './settingsModel'

describe('imageExtension', () => {
  it.each([
    ['photo.JPG', 'jpg'],
    ['archive.tar.webp', 'webp'],
    ['weird.J-P_G!', 'jpg'],
    ['no-extension', 'png'],
    ['.hidden', 'png'],
    ['trailing.', 'png'],
    ['symbols.!!!', 'png'],
    ['C:\\pictures\\sky.png', 'png'],
    ['dir.d/file', 'png'],
  ])('%s gives %s', (name, ext) => {
    expect(imageExtension(name)).toBe(ext)
  })
})

describe('row texts', () => {
  it('names switches and remove buttons after the row label in lower case', () => {
    expect(switchName('Start on system startup')).toBe('Toggle start on system startup')
    expect(removeBackgroundTooltip('Home background')).toBe('Remove the home background')
  })

  it('labels the background button by its state', () => {
    expect(chooseButtonLabel(false, false)).toBe('Choose…')
    expect(chooseButtonLabel(true, false)).toBe('Change…')
    expect(chooseButtonLabel(true, true)).toBe('Saving…')
  })
})
