import { IS_MOBILE } from '../data/runtime'
import { ExternalLinkHandler } from './ExternalLinkHandler'
import { ImageLightbox } from './ImageLightbox'
import { mobilePart } from './mobilePart'
import { ImageDescModal } from '../ui/imageDescription/ImageDescModal'
import { TaskView } from '../ui/workspace/TaskView'
import { StartupHold } from './StartupHold'

/// The root view: the desktop workspace, or the mobile shell on phones and with `ln_force_mobile`,
/// beside the document-wide link and image handlers.
export function App() {
  if (IS_MOBILE) {
    return (
      <>
        <StartupHold>
          <mobilePart.Part />
        </StartupHold>
        <ImageLightbox />
        <ExternalLinkHandler />
      </>
    )
  }
  return (
    <>
      <StartupHold>
        <TaskView />
      </StartupHold>
      <ImageLightbox />
      <ImageDescModal />
      <ExternalLinkHandler />
    </>
  )
}
