// How wide the window is against the screen: the header hides its status in a window at most
// three quarters of the screen wide, and the panels take their small form in one at most half
// the screen wide (plus 40 px).

import { useEffect, useState } from 'react'

function useWindowTest(test: () => boolean): boolean {
  const [value, setValue] = useState(test)
  useEffect(() => {
    const onResize = () => setValue(test())
    window.addEventListener('resize', onResize)
    return () => window.removeEventListener('resize', onResize)
    // The test reads the window each time; it never changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [])
  return value
}

export const useWideWindow = () => useWindowTest(() => window.innerWidth > window.screen.width * 0.75)
export const useCompactWindow = () => useWindowTest(() => window.innerWidth <= window.screen.width / 2 + 40)
