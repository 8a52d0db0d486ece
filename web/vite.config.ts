/// <reference types="vitest/config" />
import { readFileSync, readdirSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { defineConfig, type Plugin } from 'vite'
import react from '@vitejs/plugin-react'
import tailwindcss from '@tailwindcss/vite'

// The PDF engine fetches its data files (character maps, the standard fonts, image decoders,
// colour profiles) at run time; the built page carries them under pdfjs/.
const PDFJS_DATA = ['cmaps', 'standard_fonts', 'wasm', 'iccs']
const pdfjsRoot = fileURLToPath(new URL('./node_modules/pdfjs-dist', import.meta.url))

function pdfjsData(): Plugin {
  return {
    name: 'pdfjs-data',
    generateBundle() {
      for (const folder of PDFJS_DATA) {
        for (const file of readdirSync(path.join(pdfjsRoot, folder))) {
          if (file.startsWith('LICENSE') || file.startsWith('quickjs')) continue
          this.emitFile({ type: 'asset', fileName: `pdfjs/${folder}/${file}`, source: readFileSync(path.join(pdfjsRoot, folder, file)) })
        }
      }
    },
    configureServer(server) {
      server.middlewares.use('/pdfjs', (req, res, next) => {
        const [folder, file] = (req.url ?? '').split('?')[0].split('/').filter(Boolean)
        if (!PDFJS_DATA.includes(folder) || !file || file.includes('..')) return next()
        try {
          res.end(readFileSync(path.join(pdfjsRoot, folder, file)))
        } catch {
          next()
        }
      })
    },
  }
}

// The built page is compiled into the executable and served by its loopback server,
// whose Content-Security-Policy allows only the page's own files: nothing may be inline.
export default defineConfig({
  plugins: [react(), tailwindcss(), pdfjsData()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // Fonts and images stay files of their own rather than data: URLs inside the CSS.
    assetsInlineLimit: 0,
    // The heavy modules (PDF engine, editor) are large by nature and load on first use.
    chunkSizeWarningLimit: 4096,
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'jsdom',
  },
})
