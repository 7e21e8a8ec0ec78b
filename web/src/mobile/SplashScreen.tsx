/// The launch splash: the logo figure and the wordmark, animated on a fresh launch, faded out at once
/// on a resume. It takes over from the page's static boot splash, which shows the same picture.
import { useEffect, useRef, useState } from 'react'
import tessunStatic from './assets/splash-tessun-static.svg?raw'
import titleLogo from './assets/splash-title.svg?raw'

/// The fade-out's length; `onDone` follows it.
export const FADE_MS = 400
/// A resumed launch starts fading this soon.
export const QUICK_MS = 50
/// The longest wait for the animation to complete.
export const ANIMATION_LIMIT_MS = 2500

export interface SplashScreenProps {
  onDone(): void
  /// A resumed launch: no animation, an immediate fade.
  quick: boolean
}

export function SplashScreen({ onDone, quick }: SplashScreenProps) {
  const [fading, setFading] = useState(false)
  const [animationBuilt, setAnimationBuilt] = useState(false)
  const lottieBox = useRef<HTMLDivElement>(null)
  const done = useRef(onDone)
  done.current = onDone

  useEffect(() => {
    document.getElementById('boot-splash')?.remove()
    const timers: ReturnType<typeof setTimeout>[] = []
    let finished = false
    let unmounted = false
    let destroy = () => {}
    const finish = () => {
      if (finished || unmounted) return
      finished = true
      setFading(true)
      timers.push(setTimeout(() => done.current(), FADE_MS))
    }
    if (quick) {
      timers.push(setTimeout(finish, QUICK_MS))
    } else {
      timers.push(setTimeout(finish, ANIMATION_LIMIT_MS))
      import('./splashAnimation').then(
        ({ playTessunAnimation }) => {
          if (unmounted || finished || !lottieBox.current) return
          const animation = playTessunAnimation(lottieBox.current)
          destroy = () => animation.destroy()
          if (animation.isLoaded) setAnimationBuilt(true)
          else animation.addEventListener('DOMLoaded', () => setAnimationBuilt(true))
          animation.addEventListener('complete', finish)
        },
        (error: unknown) => console.warn('[스플래시] 애니메이션을 불러오지 못함:', error),
      )
    }
    return () => {
      unmounted = true
      timers.forEach(clearTimeout)
      destroy()
    }
  }, [quick])

  return (
    <div className={fading ? 'mobile-splash fading' : 'mobile-splash'} data-testid="mobile-splash">
      <div className="mobile-splash-anim">
        <div className="mobile-splash-lottie" ref={lottieBox} />
        {!animationBuilt && <div className="mobile-splash-static" dangerouslySetInnerHTML={{ __html: tessunStatic }} />}
      </div>
      <div className="mobile-splash-title" dangerouslySetInnerHTML={{ __html: titleLogo }} />
    </div>
  )
}
