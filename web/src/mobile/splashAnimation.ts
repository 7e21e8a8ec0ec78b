/// The launch animation, loaded only for a full splash: the SVG player and the animation data.
import lottie, { type AnimationItem } from 'lottie-web/build/player/lottie_svg'
import tessunAnim from './assets/splash-tessun.json'

/// Plays the figure's animation once at double speed inside the container.
export function playTessunAnimation(container: Element): AnimationItem {
  const animation = lottie.loadAnimation({ container, renderer: 'svg', loop: false, autoplay: true, animationData: tessunAnim })
  animation.setSpeed(2)
  return animation
}
