/// The home tab: the dashboard under the app's header.
import { HomeDashboard } from '../ui/home/HomeDashboard'
import { TessunIcon } from '../ui/workspace/TessunIcon'
import { MobileHeader } from './MobileHeader'

export interface HomeScreenProps {
  onOpenItem(projectId: number, itemId: number): void
}

export function HomeScreen({ onOpenItem }: HomeScreenProps) {
  return (
    <div className="mobile-screen">
      <MobileHeader className="mobile-header-home" icon={<TessunIcon size={18} />} title="오르반 노트" />
      <div className="mobile-home-body">
        <HomeDashboard onOpenItem={onOpenItem} />
      </div>
    </div>
  )
}
